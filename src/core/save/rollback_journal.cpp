// SPDX-License-Identifier: MIT
#include "core/save/rollback_journal.h"

#include "core/save/file_lock.h"
#include "core/system/deferred_signals.h"
#include "core/errors.h"
#include "core/system/system.h"
#include "core/paths.h"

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
constexpr std::size_t CopyBuffer = std::size_t {256} * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReadFile = std::unique_ptr<std::FILE, FileCloser>;

ReadFile OpenToRead(files::System& system, const std::string& path, const std::string& shownPath)
{
    std::string reason;
    ReadFile file(system.OpenForReading(path, reason));
    if (!file)
        ThrowOpenError(shownPath, reason);
    return file;
}

// Copies everything left in `from` to `descriptor`; returns the byte count, or -1 with errno set.
long long CopyRest(files::System& system, std::FILE* from, int descriptor)
{
    std::unique_ptr<char[]> buffer(new char[CopyBuffer]);
    long long total = 0;
    for (;;) {
        const std::size_t count = std::fread(buffer.get(), 1, CopyBuffer, from);
        if (count > 0 && !system.WriteFully(descriptor, buffer.get(), count))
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

std::string StatePrefix(files::System& system, const FileIdentity& identity, bool createStateFolder)
{
    return system.StateFolder(createStateFolder) + IdentityName(identity) + ".optswitch-";
}

bool Exists(files::System& system, const std::string& path)
{
    return system.Inspect(path).exists;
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
Journal FoundJournal(files::System& system, const std::string& target)
{
    const std::string beside = JournalOf(SideFilePrefix(system, target, true));
    if (Exists(system, beside))
        return {beside, {}, false};
    const FileIdentity identity = system.IdentityOf(target);
    if (!identity.exists)
        return {};
    std::string inState;
    try {
        inState = JournalOf(StatePrefix(system, identity, false));
    } catch (const std::exception&) {
        return {}; // no state folder: no journal can be there
    }
    if (!Exists(system, inState))
        return {};
    Journal journal {inState, {}, true};
    try {
        ReadFile from = OpenToRead(system, inState, inState);
        journal.recorded = ReadHeader(from.get(), inState);
    } catch (const std::exception&) {
        return journal; // not a journal this program can read: left alone
    }
    journal.foreign = !(system.IdentityOf(journal.recorded) == identity || journal.recorded == AbsolutePath(target));
    return journal;
}

// Once the old content is back, the interrupted save's other side files (its new content, a journal
// it had not yet put in place) are of no use: they go with the journal rather than wait for the
// next save of the file. Removals need no sync: one that a power loss takes back is swept again.
void RemoveSideFiles(files::System& system, const std::string& prefix)
{
    const std::string folder = FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    for (const std::string& name : system.EntryNames(folder))
        if (name.size() == namePrefix.size() + 6 && name.compare(0, namePrefix.size(), namePrefix) == 0 && system.IsAbandoned(folder + name))
            system.RemoveFile(folder + name);
}

void SayLeftAlone(const Journal& journal, SaveObserver& observer)
{
    observer.Notice("A journal of an interrupted save of \"" + journal.recorded + "\" was found in \""
        + FolderOf(journal.name) + "\" and left alone");
}

} // namespace

std::string SideFilePrefix(files::System& system, const std::string& target, bool besideFile, bool createStateFolder)
{
    if (besideFile) {
        const std::string folder = FolderOf(target);
        const std::string name = target.substr(target.find_last_of(files::PathSeparators) == std::string::npos ? 0 : folder.size());
        return folder + "." + name + ".optswitch-";
    }
    const FileIdentity identity = system.IdentityOf(target);
    if (!identity.exists)
        ThrowOpenError(target, ENOENT);
    return StatePrefix(system, identity, createStateFolder);
}

std::string JournalOf(const std::string& prefix)
{
    return prefix + "journal";
}

void WriteJournal(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath)
{
    const std::string journal = JournalOf(prefix);
    std::string temporary = prefix + "XXXXXX";
    const int descriptor = system.CreateUniqueFile(temporary);
    if (descriptor < 0)
        ThrowCreateError(journal, errno);
    system.MarkInUse(descriptor);
    const auto fail = [&](int error) {
        system.CloseFile(descriptor);
        system.RemoveFile(temporary);
        ThrowWriteError(journal, error != 0 ? error : EIO); // the journal's disk, not the file's
    };
    const std::string header = std::string(Magic) + AbsolutePath(target) + '\0';
    if (!system.WriteFully(descriptor, header.data(), header.size()))
        fail(errno);
    {
        std::string reason;
        ReadFile old(system.OpenForReading(target, reason));
        if (!old) {
            system.CloseFile(descriptor);
            system.RemoveFile(temporary);
            ThrowOpenError(shownPath, reason);
        }
        errno = 0;
        if (CopyRest(system, old.get(), descriptor) < 0)
            fail(errno);
    }
    errno = 0;
    if (!system.SyncFile(descriptor))
        fail(errno);
    if (system.CloseFile(descriptor) != 0) {
        const int error = errno;
        system.RemoveFile(temporary);
        ThrowWriteError(journal, error);
    }
    std::string reason;
    if (!system.PutInPlace(temporary, journal, reason)) {
        system.RemoveFile(temporary);
        ThrowCreateError(journal, reason);
    }
    // The journal counts only once its name is durable: until then nothing may be overwritten.
    if (!system.SyncFolder(FolderOf(journal))) {
        const int error = errno != 0 ? errno : EIO;
        system.RemoveFile(journal);
        ThrowWriteError(FolderOf(journal), error);
    }
}

void RemoveJournal(files::System& system, const std::string& prefix)
{
    const std::string journal = JournalOf(prefix);
    system.RemoveFile(journal);
    // A removal that a power loss could take back would bring the journal back, and the next open
    // would undo the save that has just finished.
    if (!system.SyncFolder(FolderOf(journal)))
        ThrowWriteError(FolderOf(journal), errno != 0 ? errno : EIO);
}

void RollBack(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath)
{
    const std::string journal = JournalOf(prefix);
    ReadFile from = OpenToRead(system, journal, journal);
    ReadHeader(from.get(), journal);
    const int descriptor = system.OpenForOverwrite(target);
    if (descriptor < 0)
        ThrowCreateError(shownPath, errno);
    errno = 0;
    const long long size = CopyRest(system, from.get(), descriptor);
    if (size < 0 || !system.CutToLength(descriptor, static_cast<unsigned long long>(size)) || !system.SyncFile(descriptor)) {
        const int error = errno;
        system.CloseFile(descriptor);
        ThrowWriteError(shownPath, error != 0 ? error : EIO);
    }
    if (system.CloseFile(descriptor) != 0)
        ThrowWriteError(shownPath, errno);
    from.reset();
    RemoveJournal(system, prefix);
}

bool HasInterruptedSave(const std::string& path, files::System& system)
{
    const Journal journal = FoundJournal(system, system.FollowLinks(path));
    return !journal.name.empty() && !journal.foreign;
}

bool RecoverInterruptedSave(const std::string& path, SaveObserver& observer, files::System& system)
{
    const std::string target = system.FollowLinks(path);
    const Journal journal = FoundJournal(system, target);
    if (journal.name.empty())
        return false;
    if (journal.foreign) {
        SayLeftAlone(journal, observer);
        return false;
    }
    const files::DeferredSignals deferred;
    const std::string prefix = journal.name.substr(0, journal.name.size() - std::string("journal").size());
    RollBack(system, target, prefix, path);
    RemoveSideFiles(system, prefix);
    observer.Notice("\"" + path + "\" was left half written by an interrupted save; its previous content has been put back");
    return true;
}

void RecoverBeforeReading(const std::string& path, SaveObserver& observer, files::System& system)
{
    const Journal journal = FoundJournal(system, system.FollowLinks(path));
    if (journal.name.empty())
        return;
    if (journal.foreign) {
        SayLeftAlone(journal, observer);
        return;
    }
    const FileLock lock(path, observer, system);
    RecoverInterruptedSave(path, observer, system);
}

} // namespace optswitch
