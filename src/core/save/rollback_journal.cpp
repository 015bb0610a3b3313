// SPDX-License-Identifier: MIT
#include "core/save/rollback_journal.h"

#include "core/save/file_lock.h"
#include "core/save/save_notice.h"
#include "core/system/deferred_signals.h"
#include "core/system/errors.h"
#include "core/system/file_sync.h"
#include "core/system/file_system.h"
#include "core/system/paths.h"
#include "core/system/state_folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace optswitch {

namespace {

using files::FolderOf;

constexpr const char* Magic = "optswitch rollback journal 1\n";
constexpr std::size_t CopyBuffer = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReadFile = std::unique_ptr<std::FILE, FileCloser>;

ReadFile OpenToRead(const std::string& path, const std::string& shownPath)
{
    std::string reason;
    ReadFile file(files::OpenForReading(path, reason));
    if (!file)
        ThrowOpenError(shownPath, reason);
    return file;
}

// Copies everything left in `from` to `descriptor`; returns the byte count, or -1 with errno set.
long long CopyRest(std::FILE* from, int descriptor)
{
    std::unique_ptr<char[]> buffer(new char[CopyBuffer]);
    long long total = 0;
    for (;;) {
        const std::size_t count = std::fread(buffer.get(), 1, CopyBuffer, from);
        if (count > 0 && !files::WriteFully(descriptor, buffer.get(), count))
            return -1;
        total += static_cast<long long>(count);
        if (count < CopyBuffer) {
            if (std::ferror(from)) {
                errno = errno != 0 ? errno : EIO;
                return -1;
            }
            return total;
        }
    }
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(FileSystemPath(path), error);
    return error ? path : absolute.string();
}

// FNV-1a: a short stable name for a path in the state folder.
std::string PathHash(const std::string& path)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += digits[(hash >> shift) & 15];
    return text;
}

bool Exists(const std::string& path)
{
    return files::Inspect(path).exists;
}

// The journal of a file, wherever it is, or empty.
std::string FoundJournal(const std::string& target)
{
    const std::string beside = JournalOf(SideFilePrefix(target, true));
    if (Exists(beside))
        return beside;
    try {
        const std::string inState = JournalOf(SideFilePrefix(target, false, false));
        if (Exists(inState))
            return inState;
    } catch (const std::exception&) {
        // No state folder: no journal can be there.
    }
    return {};
}

} // namespace

std::string SideFilePrefix(const std::string& target, bool besideFile, bool createStateFolder)
{
    if (besideFile) {
        const std::string folder = FolderOf(target);
        const std::string name = target.substr(target.find_last_of(files::PathSeparators) == std::string::npos ? 0 : folder.size());
        return folder + "." + name + ".optswitch-";
    }
    return files::StateFolder(createStateFolder) + PathHash(AbsolutePath(target)) + ".optswitch-";
}

std::string JournalOf(const std::string& prefix)
{
    return prefix + "journal";
}

void WriteJournal(const std::string& target, const std::string& prefix, const std::string& shownPath)
{
    const std::string journal = JournalOf(prefix);
    std::string temporary = prefix + "XXXXXX";
    const int descriptor = files::CreateUniqueFile(temporary);
    if (descriptor < 0)
        ThrowCreateError(journal, errno);
    files::MarkInUse(descriptor);
    const auto fail = [&](int error) {
        files::CloseFile(descriptor);
        files::RemoveFile(temporary);
        ThrowWriteError(shownPath, error != 0 ? error : EIO);
    };
    const std::string header = std::string(Magic) + target + "\n";
    if (!files::WriteFully(descriptor, header.data(), header.size()))
        fail(errno);
    {
        ReadFile old = OpenToRead(target, shownPath);
        errno = 0;
        if (CopyRest(old.get(), descriptor) < 0)
            fail(errno);
    }
    errno = 0;
    if (!SyncFile(descriptor))
        fail(errno);
    if (files::CloseFile(descriptor) != 0) {
        files::RemoveFile(temporary);
        ThrowWriteError(shownPath, errno);
    }
    std::string reason;
    if (!files::PutInPlace(temporary, journal, reason)) {
        files::RemoveFile(temporary);
        ThrowCreateError(journal, reason);
    }
    SyncFolder(FolderOf(journal));
}

void RemoveJournal(const std::string& prefix)
{
    const std::string journal = JournalOf(prefix);
    files::RemoveFile(journal);
    SyncFolder(FolderOf(journal));
}

void RollBack(const std::string& target, const std::string& prefix, const std::string& shownPath)
{
    const std::string journal = JournalOf(prefix);
    ReadFile from = OpenToRead(journal, journal);
    // The header: the magic line, then the path of the file the journal belongs to.
    std::string header;
    for (int lines = 0; lines < 2;) {
        const int c = std::fgetc(from.get());
        if (c == EOF)
            ThrowOpenError(journal, "Not a rollback journal");
        header += static_cast<char>(c);
        if (c == '\n')
            ++lines;
    }
    if (header.compare(0, std::string(Magic).size(), Magic) != 0)
        ThrowOpenError(journal, "Not a rollback journal");
    const int descriptor = files::OpenForOverwrite(target);
    if (descriptor < 0)
        ThrowCreateError(shownPath, errno);
    errno = 0;
    const long long size = CopyRest(from.get(), descriptor);
    if (size < 0 || !files::CutToLength(descriptor, static_cast<unsigned long long>(size)) || !SyncFile(descriptor)) {
        const int error = errno;
        files::CloseFile(descriptor);
        ThrowWriteError(shownPath, error != 0 ? error : EIO);
    }
    if (files::CloseFile(descriptor) != 0)
        ThrowWriteError(shownPath, errno);
    from.reset();
    RemoveJournal(prefix);
}

bool HasInterruptedSave(const std::string& path)
{
    return !FoundJournal(files::FollowLinks(path)).empty();
}

bool RecoverInterruptedSave(const std::string& path)
{
    const std::string target = files::FollowLinks(path);
    const std::string journal = FoundJournal(target);
    if (journal.empty())
        return false;
    const files::DeferredSignals deferred;
    RollBack(target, journal.substr(0, journal.size() - std::string("journal").size()), path);
    SaveNotice("\"" + path + "\" was left half written by an interrupted save; its previous content has been put back");
    return true;
}

void RecoverBeforeReading(const std::string& path)
{
    if (!HasInterruptedSave(path))
        return;
    const FileLock lock(path);
    RecoverInterruptedSave(path);
}

} // namespace optswitch
