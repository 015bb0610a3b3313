// SPDX-License-Identifier: MIT
#include "core/save/rollback_journal.h"

#include "core/save/file_lock.h"
#include "core/save/save_notice.h"
#include "core/system/deferred_signals.h"
#include "core/system/errors.h"
#include "core/system/file_identity.h"
#include "core/system/file_sync.h"
#include "core/system/file_system.h"
#include "core/system/paths.h"
#include "core/system/state_folder.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace optswitch {

namespace {

using files::FolderOf;

// The header: the magic line, then the full path the save was made through, ended by a NUL byte
// (no path holds one, while a newline may be part of a name).
constexpr const char* Magic = "optswitch rollback journal 2\n";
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

// The full path of a file with "." and ".." taken out, in UTF-8 (symlinks are left as they are:
// a journal is matched to its file by identity, and the path only has to lead there).
std::string AbsolutePath(const std::string& path)
{
    // Made from the UTF-8 text rather than the system's own form, which on Windows may carry the
    // "\\?\" prefix of long paths.
    const std::filesystem::path given(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(given, error);
    if (error)
        return path;
    const std::u8string text = full.lexically_normal().u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The state folder's name for a file: its device and number, in hexadecimal.
std::string IdentityName(const FileIdentity& identity)
{
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (const unsigned long long number : {identity.device, identity.index}) {
        if (!text.empty())
            text += '-';
        for (int shift = 60; shift >= 0; shift -= 4)
            text += digits[(number >> shift) & 15];
    }
    return text;
}

std::string StatePrefix(const FileIdentity& identity, bool createStateFolder)
{
    return files::StateFolder(createStateFolder) + IdentityName(identity) + ".optswitch-";
}

bool Exists(const std::string& path)
{
    return files::Inspect(path).exists;
}

// Reads the header of a journal and returns the path it records; throws when it is none.
std::string ReadHeader(std::FILE* from, const std::string& journal)
{
    std::string magic;
    for (int c = 0; c != '\n';) {
        c = std::fgetc(from);
        if (c == EOF || magic.size() > 64)
            ThrowOpenError(journal, "Not a rollback journal");
        magic += static_cast<char>(c);
    }
    if (magic != Magic)
        ThrowOpenError(journal, "Not a rollback journal");
    std::string recorded;
    for (int c = std::fgetc(from); c != '\0'; c = std::fgetc(from)) {
        if (c == EOF)
            ThrowOpenError(journal, "Not a rollback journal");
        recorded += static_cast<char>(c);
    }
    return recorded;
}

struct Journal {
    std::string name;     // empty when there is none
    std::string recorded; // the path its save was made through
    bool foreign = false; // found by identity, but made for another file that once had that identity
};

// The journal of a file, wherever it is: beside its name, or in the state folder under the
// identity of the file the path leads to. A journal found by identity belongs to this file only
// when the path its save was made through still leads to this file (a hard link: that name is
// still there) or is the path opened now; otherwise its file is gone and the number reused.
Journal FoundJournal(const std::string& target)
{
    const std::string beside = JournalOf(SideFilePrefix(target, true));
    if (Exists(beside))
        return {beside, {}, false};
    const FileIdentity identity = IdentityOf(target);
    if (!identity.exists)
        return {};
    std::string inState;
    try {
        inState = JournalOf(StatePrefix(identity, false));
    } catch (const std::exception&) {
        return {}; // no state folder: no journal can be there
    }
    if (!Exists(inState))
        return {};
    Journal journal {inState, {}, true};
    try {
        ReadFile from = OpenToRead(inState, inState);
        journal.recorded = ReadHeader(from.get(), inState);
    } catch (const std::exception&) {
        return journal; // not a journal this program can read: left alone
    }
    journal.foreign = !(IdentityOf(journal.recorded) == identity || journal.recorded == AbsolutePath(target));
    return journal;
}

void SayLeftAlone(const Journal& journal)
{
    SaveNotice("A journal of an interrupted save of \"" + journal.recorded + "\" was found in \""
        + FolderOf(journal.name) + "\" and left alone");
}

} // namespace

std::string SideFilePrefix(const std::string& target, bool besideFile, bool createStateFolder)
{
    if (besideFile) {
        const std::string folder = FolderOf(target);
        const std::string name = target.substr(target.find_last_of(files::PathSeparators) == std::string::npos ? 0 : folder.size());
        return folder + "." + name + ".optswitch-";
    }
    const FileIdentity identity = IdentityOf(target);
    if (!identity.exists)
        ThrowOpenError(target, ENOENT);
    return StatePrefix(identity, createStateFolder);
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
    const std::string header = std::string(Magic) + AbsolutePath(target) + '\0';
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
    ReadHeader(from.get(), journal);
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
    const Journal journal = FoundJournal(files::FollowLinks(path));
    return !journal.name.empty() && !journal.foreign;
}

bool RecoverInterruptedSave(const std::string& path)
{
    const std::string target = files::FollowLinks(path);
    const Journal journal = FoundJournal(target);
    if (journal.name.empty())
        return false;
    if (journal.foreign) {
        SayLeftAlone(journal);
        return false;
    }
    const files::DeferredSignals deferred;
    RollBack(target, journal.name.substr(0, journal.name.size() - std::string("journal").size()), path);
    SaveNotice("\"" + path + "\" was left half written by an interrupted save; its previous content has been put back");
    return true;
}

void RecoverBeforeReading(const std::string& path)
{
    const Journal journal = FoundJournal(files::FollowLinks(path));
    if (journal.name.empty())
        return;
    if (journal.foreign) {
        SayLeftAlone(journal);
        return;
    }
    const FileLock lock(path);
    RecoverInterruptedSave(path);
}

} // namespace optswitch
