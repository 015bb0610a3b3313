// SPDX-License-Identifier: MIT
#include "core/save/rollback_journal.h"

#include "core/save/file_lock.h"
#include "core/system/deferred_signals.h"
#include "core/system/folder_watch.h"
#include "core/errors.h"
#include "core/system/system.h"
#include "core/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace optswitch {

namespace {

using files::FolderOf;

// The header: the magic line, then the full path the save was made through and the full path of
// the journal's other copy (empty when it has none), each ended by a NUL byte (no path holds one,
// while a newline may be part of a name), then the new content's line; the old content follows,
// then its own line. See rollback_journal.h.
constexpr const char* Magic = "optswitch rollback journal 5\n";
constexpr std::size_t DigestLineSize = 38;              // "new " or "old ", 16 + 1 + 16 digits, "\n"
constexpr std::size_t TrailerSize = 1 + DigestLineSize; // after a line break of its own
constexpr std::size_t CountLineSize = 25;               // "changed ", 16 digits, "\n"
constexpr std::size_t RangeLineSize = 34;               // 16 + 1 + 16 digits, "\n"
constexpr std::size_t MostChangedRanges = 4096;         // past that, the last range runs to the end
constexpr unsigned long long ToTheEnd = ~0ULL;
constexpr std::size_t LongestRecordedPath = std::size_t {64} * 1024;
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

// Copies everything left in `from` to `descriptor` (up to `limit` bytes), adding it to `digest`
// when given; returns the byte count, or -1 with errno set.
long long CopyRest(files::System& system, std::FILE* from, int descriptor, ContentDigest* digest = nullptr,
    unsigned long long limit = static_cast<unsigned long long>(-1))
{
    std::unique_ptr<char[]> buffer(new char[CopyBuffer]);
    long long total = 0;
    for (;;) {
        const unsigned long long left = limit - static_cast<unsigned long long>(total);
        const std::size_t want = left < CopyBuffer ? static_cast<std::size_t>(left) : CopyBuffer;
        const std::size_t count = want == 0 ? 0 : std::fread(buffer.get(), 1, want, from);
        if (count > 0 && descriptor >= 0 && !system.WriteFully(descriptor, buffer.get(), count))
            return -1;
        if (digest)
            digest->Add(buffer.get(), count);
        if (want == 0)
            return total;
        total += static_cast<long long>(count);
        if (count < want) {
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

// The state folder's name for a file: its number on its disk (inode, file index), in hexadecimal.
// Not its device number: a removable disk, a loop device or a network file system may come back
// under another one, and the journal must still be found. Two files on two disks may have the same
// number; a journal records the path of its file, and one made for another file is left alone.
std::string IdentityName(const FileIdentity& identity)
{
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += digits[(identity.index >> shift) & 15];
    return text;
}

std::string StatePrefix(files::System& system, const FileIdentity& identity, bool createStateFolder)
{
    return system.StateFolder(createStateFolder) + IdentityName(identity) + ".optswitch-";
}

// The prefix of `target`'s side files in the state folder; empty when the file or the state
// folder is not there (no journal can be there then).
std::string StatePrefixOf(files::System& system, const std::string& target)
{
    const FileIdentity identity = system.IdentityOf(target);
    if (!identity.exists)
        return {};
    try {
        return StatePrefix(system, identity, false);
    } catch (const std::exception&) {
        return {};
    }
}

bool Exists(files::System& system, const std::string& path)
{
    return system.Inspect(path).exists;
}

std::string DigestLine(const char* name, const ContentDigest& digest)
{
    char line[DigestLineSize + 1];
    std::snprintf(line, sizeof line, "%s %016llx %016llx\n", name, digest.Length(), digest.Checksum());
    return line;
}

bool ParseDigestLine(const std::string& line, const char* name, ContentDigest& digest)
{
    unsigned long long length = 0;
    unsigned long long checksum = 0;
    char tail = 0;
    if (line.size() != DigestLineSize || line.compare(0, 4, std::string(name) + " ") != 0 || line.back() != '\n'
        || std::sscanf(line.c_str() + 4, "%16llx %16llx%c", &length, &checksum, &tail) != 3 || tail != '\n')
        return false;
    digest = ContentDigest::Of(length, checksum);
    return true;
}

// A run of bytes, from `start` on, `length` long (ToTheEnd: to the end of the file).
struct ByteRange {
    unsigned long long start = 0;
    unsigned long long length = 0;
};

std::string RangeLines(const std::vector<ByteRange>& ranges)
{
    char line[RangeLineSize + 1];
    std::snprintf(line, sizeof line, "changed %016llx\n", static_cast<unsigned long long>(ranges.size()));
    std::string text = line;
    for (const ByteRange& range : ranges) {
        std::snprintf(line, sizeof line, "%016llx %016llx\n", range.start, range.length);
        text += line;
    }
    return text;
}

bool ReadRangeLines(std::FILE* from, std::vector<ByteRange>& ranges)
{
    std::string line(CountLineSize, '\0');
    unsigned long long count = 0;
    char tail = 0;
    if (std::fread(line.data(), 1, CountLineSize, from) != CountLineSize || line.compare(0, 8, "changed ") != 0
        || std::sscanf(line.c_str() + 8, "%16llx%c", &count, &tail) != 2 || tail != '\n' || count > MostChangedRanges)
        return false;
    ranges.clear();
    line.resize(RangeLineSize);
    for (unsigned long long i = 0; i < count; ++i) {
        ByteRange range;
        if (std::fread(line.data(), 1, RangeLineSize, from) != RangeLineSize
            || std::sscanf(line.c_str(), "%16llx %16llx%c", &range.start, &range.length, &tail) != 3 || tail != '\n')
            return false;
        ranges.push_back(range);
    }
    return true;
}

// What a whole journal holds besides the old content's bytes.
struct JournalContent {
    std::string recorded;           // the path its save was made through
    std::string companion;          // where its save put the other copy (empty: none)
    ContentDigest newContent;       // as recorded
    ContentDigest oldContent;       // as recorded, and as the old content's bytes are
    std::vector<ByteRange> changed; // where the old and the new content differ
    unsigned long long oldStart;    // where the old content begins
};

// Reads a journal through and checks that it is whole; false when it is not one of this program's
// whole journals (any other file under its name, one cut short, one of another version).
bool ReadJournal(files::System& system, const std::string& journal, JournalContent& content)
{
    std::string reason;
    unsigned long long size = 0;
    ReadFile from(system.OpenForReading(journal, reason, &size));
    if (!from)
        ThrowOpenError(journal, reason);
    const std::size_t magicSize = std::char_traits<char>::length(Magic);
    std::string header(magicSize, '\0');
    if (std::fread(header.data(), 1, magicSize, from.get()) != magicSize || header != Magic)
        return false;
    for (std::string* path : {&content.recorded, &content.companion}) {
        path->clear();
        for (int c = std::fgetc(from.get()); c != '\0'; c = std::fgetc(from.get())) {
            if (c == EOF || path->size() > LongestRecordedPath)
                return false;
            *path += static_cast<char>(c);
        }
    }
    std::string line(DigestLineSize, '\0');
    if (std::fread(line.data(), 1, DigestLineSize, from.get()) != DigestLineSize || !ParseDigestLine(line, "new", content.newContent)
        || !ReadRangeLines(from.get(), content.changed))
        return false;
    content.oldStart = magicSize + content.recorded.size() + 1 + content.companion.size() + 1 + DigestLineSize + CountLineSize
        + content.changed.size() * RangeLineSize;
    if (size < content.oldStart + TrailerSize)
        return false;
    ContentDigest old;
    if (CopyRest(system, from.get(), -1, &old, size - content.oldStart - TrailerSize) < 0)
        return false;
    std::string trailer(TrailerSize, '\0');
    if (std::fread(trailer.data(), 1, TrailerSize, from.get()) != TrailerSize || trailer[0] != '\n'
        || !ParseDigestLine(trailer.substr(1), "old", content.oldContent) || std::fgetc(from.get()) != EOF)
        return false;
    return content.oldContent == old;
}

// The digest of a file's content as it is now.
ContentDigest DigestOfFile(files::System& system, const std::string& path, const std::string& shownPath)
{
    ReadFile from = OpenToRead(system, path, shownPath);
    ContentDigest digest;
    errno = 0;
    if (CopyRest(system, from.get(), -1, &digest) < 0)
        ThrowReadError(shownPath, errno != 0 ? errno : EIO);
    return digest;
}

// Where the old content (the file at `target`) and the new one (the file at `newContentFile`)
// differ, up to the shorter one's length, past which everything counts as changed. Without the new
// content, all of it counts as changed.
std::vector<ByteRange> ChangedRanges(files::System& system, const std::string& target, const std::string& newContentFile,
    const std::string& shownPath)
{
    if (newContentFile.empty())
        return {{0, ToTheEnd}};
    ReadFile old = OpenToRead(system, target, shownPath);
    ReadFile saved = OpenToRead(system, newContentFile, newContentFile);
    std::vector<ByteRange> ranges;
    std::unique_ptr<char[]> a(new char[CopyBuffer]);
    std::unique_ptr<char[]> b(new char[CopyBuffer]);
    unsigned long long at = 0;
    bool inRange = false;
    for (;;) {
        const std::size_t countA = std::fread(a.get(), 1, CopyBuffer, old.get());
        const std::size_t countB = std::fread(b.get(), 1, CopyBuffer, saved.get());
        if (std::ferror(old.get()))
            ThrowReadError(shownPath, errno != 0 ? errno : EIO);
        if (std::ferror(saved.get()))
            ThrowReadError(newContentFile, errno != 0 ? errno : EIO);
        const std::size_t both = countA < countB ? countA : countB;
        for (std::size_t i = 0; i < both; ++i) {
            const bool differs = a[i] != b[i];
            if (differs && !inRange) {
                if (ranges.size() + 1 == MostChangedRanges) {
                    ranges.push_back({at + i, ToTheEnd});
                    return ranges;
                }
                ranges.push_back({at + i, 0});
            } else if (!differs && inRange) {
                ranges.back().length = at + i - ranges.back().start;
            }
            inRange = differs;
        }
        at += both;
        if (countA != countB || countA < CopyBuffer) {
            if (inRange)
                ranges.back().length = countA != countB ? ToTheEnd : at - ranges.back().start;
            else if (countA != countB)
                ranges.push_back({at, ToTheEnd});
            return ranges;
        }
    }
}

// Whether the file at `target` can be what the journal's save left when it was cut off: every byte
// that its old and new content share is still there. Another program's later edit of the file
// changes bytes that the save never wrote (and a torn save, even one that a power loss left with
// garbage, changes none of them).
bool OnlyChangedBytesDiffer(files::System& system, const std::string& target, const std::string& shownPath,
    const std::string& journal, const JournalContent& content)
{
    ReadFile file = OpenToRead(system, target, shownPath);
    ReadFile old = OpenToRead(system, journal, journal);
    if (std::fseek(old.get(), static_cast<long>(content.oldStart), SEEK_SET) != 0)
        ThrowReadError(journal, errno != 0 ? errno : EIO);
    const unsigned long long shared = std::min(content.oldContent.Length(), content.newContent.Length());
    std::unique_ptr<char[]> a(new char[CopyBuffer]);
    std::unique_ptr<char[]> b(new char[CopyBuffer]);
    std::size_t range = 0;
    unsigned long long at = 0;
    while (at < shared) {
        const std::size_t want = shared - at < CopyBuffer ? static_cast<std::size_t>(shared - at) : CopyBuffer;
        const std::size_t countA = std::fread(a.get(), 1, want, file.get());
        const std::size_t countB = std::fread(b.get(), 1, want, old.get());
        if (countB != want)
            ThrowReadError(journal, errno != 0 ? errno : EIO);
        for (std::size_t i = 0; i < countA; ++i) {
            const unsigned long long position = at + i;
            while (range < content.changed.size() && content.changed[range].length != ToTheEnd
                && content.changed[range].start + content.changed[range].length <= position)
                ++range;
            const bool changed = range < content.changed.size() && content.changed[range].start <= position;
            if (!changed && a[i] != b[i])
                return false;
        }
        if (countA < want)
            return true; // the file ends here: its length was checked before
        at += want;
    }
    return true;
}

// Why a journal cannot be trusted to come from this program run by this user; empty when it can.
// Where files carry no owner numbers (Windows), their ACLs decide who may write them.
std::string Distrust(files::System& system, const std::string& journal, const std::string& target)
{
    const long long user = files::CurrentUser();
    if (user < 0)
        return {};
    constexpr unsigned OthersMayWrite = 022;
    constexpr unsigned Sticky = 01000;
    const files::FileFacts facts = system.Inspect(journal);
    const files::FileFacts file = system.Inspect(target);
    const files::FileFacts folder = system.Inspect(FolderOf(journal));
    if (facts.owner != user)
        return "it belongs to another user";
    if (file.owner != user && user != 0)
        return "the file it was found for belongs to another user";
    if ((facts.permissions & OthersMayWrite) != 0)
        return "other users may write it";
    if (facts.links != 1)
        return "it has other names";
    if (folder.owner != user && folder.owner != 0)
        return "its folder belongs to another user";
    if ((folder.permissions & OthersMayWrite) != 0 && (folder.permissions & Sticky) == 0)
        return "other users may replace it in its folder";
    return {};
}

// Who may remove the journal at `journal`, when the user running this program may not: in a folder
// with the sticky bit, only the journal's owner, the folder's owner and the superuser may remove a
// file. Empty when nothing stops this user (or the system keeps no owner numbers).
std::string WhoMayRemove(files::System& system, const std::string& journal)
{
    const long long user = files::CurrentUser();
    constexpr unsigned Sticky = 01000;
    const files::FileFacts facts = system.Inspect(journal);
    const files::FileFacts folder = system.Inspect(FolderOf(journal));
    if (user <= 0 || facts.owner < 0 || (folder.permissions & Sticky) == 0 || facts.owner == user || folder.owner == user)
        return {};
    std::string who = "only its owner (user ID " + std::to_string(facts.owner) + ")";
    if (folder.owner > 0 && folder.owner != facts.owner)
        who += ", the folder's owner (user ID " + std::to_string(folder.owner) + ")";
    return who + " or the superuser may remove it from its folder";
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
    Journal journal {inState, {}, false};
    try {
        JournalContent content;
        if (!ReadJournal(system, inState, content))
            return journal; // not a whole journal: left alone, and said so, as one beside the file
        journal.recorded = content.recorded;
    } catch (const std::exception&) {
        return journal;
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

// The side files of an interrupted save: beside its journal, beside the name it was made through
// (a copy of its journal being written there), beside the name opened now, in the state folder
// and in the one it recorded for its other copy (its new content).
void RemoveAllSideFiles(
    files::System& system, const std::string& prefix, const std::string& recorded, const std::string& companion, const std::string& target)
{
    RemoveSideFiles(system, prefix);
    const std::string besideRecorded = SideFilePrefix(system, recorded, true);
    if (besideRecorded != prefix)
        RemoveSideFiles(system, besideRecorded);
    const std::string besideTarget = SideFilePrefix(system, target, true);
    if (besideTarget != prefix && besideTarget != besideRecorded)
        RemoveSideFiles(system, besideTarget);
    const std::string inState = StatePrefixOf(system, target);
    if (!inState.empty() && inState != prefix && system.Inspect(FolderOf(inState)).exists)
        RemoveSideFiles(system, inState);
    // Where the save put its other copy: a state folder other than this one (its new content).
    const std::string atCompanion = companion.substr(0, companion.size() - std::min(companion.size(), std::string("journal").size()));
    if (!companion.empty() && atCompanion != prefix && atCompanion != inState && atCompanion != besideRecorded
        && system.Inspect(FolderOf(atCompanion)).exists)
        RemoveSideFiles(system, atCompanion);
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
        // The folder, a dot and the name: made in one piece, with room for a side file's ending (a
        // run over many profiles looks for a journal beside each).
        const std::size_t separator = target.find_last_of(files::PathSeparators);
        const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
        std::string prefix;
        prefix.reserve(target.size() + 32);
        if (separator == std::string::npos)
            prefix = "./";
        else
            prefix.append(target, 0, nameStart);
        prefix.append(".").append(target, nameStart).append(".optswitch-");
        return prefix;
    }
    const FileIdentity identity = system.IdentityOf(target);
    if (!identity.exists)
        ThrowOpenError(target, ENOENT);
    return StatePrefix(system, identity, createStateFolder);
}

std::string JournalOf(std::string prefix)
{
    prefix += "journal";
    return prefix;
}

namespace {

// Writes one journal at `journal` (through a temporary file beside it) and makes it durable;
// `companion` is where its other copy goes (empty: none). When `folderClosed` is given, a folder
// that takes no new file sets it instead of failing.
void WriteJournalAt(files::System& system, const std::string& target, const std::string& prefix, const std::string& companion,
    const std::string& shownPath, const ContentDigest& newContent, const std::vector<ByteRange>& changed, bool* folderClosed = nullptr)
{
    const std::string journal = JournalOf(prefix);
    // Another file's journal of the same number (on another disk, which may be away just now) is
    // that file's only way back: it is never replaced.
    if (Exists(system, journal))
        throw Error("The rollback journal \"" + journal + "\" of an interrupted save of another file is in the way of saving \""
            + shownPath + "\" in place; open that file with this program to put it back, or remove the journal");
    std::string temporary = prefix + "XXXXXX";
    const int descriptor = system.CreateUniqueFile(temporary);
    if (descriptor < 0) {
        const int error = errno;
        if (folderClosed && files::MeansFolderIsClosed(error)) {
            *folderClosed = true;
            return;
        }
        ThrowCreateError(journal, error);
    }
    system.MarkInUse(descriptor);
    const auto fail = [&](int error) {
        system.CloseFile(descriptor);
        system.RemoveFile(temporary);
        ThrowWriteError(journal, error != 0 ? error : EIO); // the journal's disk, not the file's
    };
    const std::string header = std::string(Magic) + AbsolutePath(target) + '\0' + (companion.empty() ? companion : AbsolutePath(companion))
        + '\0' + DigestLine("new", newContent) + RangeLines(changed);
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
        ContentDigest oldContent;
        if (CopyRest(system, old.get(), descriptor, &oldContent) < 0)
            fail(errno);
        std::string trailer(1, '\n');
        trailer += DigestLine("old", oldContent);
        if (!system.WriteFully(descriptor, trailer.data(), trailer.size()))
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

void RemoveOne(files::System& system, const std::string& journal)
{
    system.RemoveFile(journal);
    // A removal that a power loss could take back would bring the journal back, and the next open
    // would undo the save that has just finished.
    if (!system.SyncFolder(FolderOf(journal)))
        ThrowWriteError(FolderOf(journal), errno != 0 ? errno : EIO);
}

// Whether the journal at `journal` was made for the file at `target`. Throws when it cannot be
// read: a copy that may be this file's is not left to outlive the other.
bool MadeFor(files::System& system, const std::string& journal, const std::string& target)
{
    JournalContent content;
    return ReadJournal(system, journal, content)
        && (content.recorded == AbsolutePath(target) || system.IdentityOf(content.recorded) == system.IdentityOf(target));
}

// Whether `path` lies in the state folder.
bool InStateFolder(files::System& system, const std::string& path)
{
    try {
        return FolderOf(path) == system.StateFolder(false);
    } catch (const std::exception&) {
        return false;
    }
}

// The path recorded in the journal at `journal`, or empty when it is not one of this program's.
std::string RecordedPath(files::System& system, const std::string& journal)
{
    std::string reason;
    ReadFile from(system.OpenForReading(journal, reason));
    if (!from)
        return {};
    const std::size_t magicSize = std::char_traits<char>::length(Magic);
    std::string header(magicSize, '\0');
    if (std::fread(header.data(), 1, magicSize, from.get()) != magicSize || header != Magic)
        return {};
    std::string recorded;
    for (int c = std::fgetc(from.get()); c != '\0'; c = std::fgetc(from.get())) {
        if (c == EOF || recorded.size() > LongestRecordedPath)
            return {};
        recorded += static_cast<char>(c);
    }
    return recorded;
}

// The other copy that the journal at `journal` records, wherever it lies (the state folder of
// another HOME or XDG_STATE_HOME), when it is still there, is named as a journal and is a whole
// journal of the same save (the same path, old and new content); empty otherwise, or when it
// cannot be read.
std::string RecordedCompanion(files::System& system, const std::string& journal)
{
    try {
        JournalContent content;
        JournalContent other;
        const std::string suffix = ".optswitch-journal";
        if (!ReadJournal(system, journal, content) || content.companion.size() <= suffix.size()
            || content.companion.compare(content.companion.size() - suffix.size(), suffix.size(), suffix) != 0
            || content.companion == AbsolutePath(journal) || !Exists(system, content.companion)
            || !ReadJournal(system, content.companion, other))
            return {};
        return other.recorded == content.recorded && other.newContent == content.newContent && other.oldContent == content.oldContent
            ? content.companion
            : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// The other copy of the journal at `prefix` of the file at `target`, when there is one: for one in
// the state folder, the copy beside the name its save was made through; for one beside a name, the
// copy in the state folder, when that was made for this file.
std::string CopyOf(files::System& system, const std::string& prefix, const std::string& target)
{
    const std::string journal = JournalOf(prefix);
    const std::string besideTarget = JournalOf(SideFilePrefix(system, target, true));
    if (journal == besideTarget) {
        std::string companion = RecordedCompanion(system, journal);
        if (!companion.empty())
            return companion;
        const std::string prefixInState = StatePrefixOf(system, target);
        if (prefixInState.empty())
            return {};
        const std::string inState = JournalOf(prefixInState);
        return Exists(system, inState) && MadeFor(system, inState, target) ? inState : std::string();
    }
    const std::string recorded = RecordedPath(system, journal);
    const std::string beside = recorded.empty() ? besideTarget : JournalOf(SideFilePrefix(system, recorded, true));
    return beside != journal && Exists(system, beside) && MadeFor(system, beside, target) ? beside : std::string();
}
} // namespace

void WriteJournal(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath,
    const ContentDigest& newContent, const std::string& newContentFile)
{
    const std::vector<ByteRange> changed = ChangedRanges(system, target, newContentFile, shownPath);
    // A copy beside the file's name as well: an open through that name finds it whatever the
    // home folder of the user who opens it. The one in the state folder is what an open through
    // the file's other names finds. A folder that takes no new file gets no copy. Each records
    // where the other is: a recovery through the copy beside the name, from another state folder
    // (another HOME or XDG_STATE_HOME), removes the one in this state folder too, which would
    // otherwise outlive it and undo the next save when this state folder is used again.
    const std::string beside = SideFilePrefix(system, target, true);
    WriteJournalAt(system, target, prefix, beside == prefix ? std::string() : JournalOf(beside), shownPath, newContent, changed);
    if (beside == prefix)
        return;
    bool folderClosed = false;
    try {
        WriteJournalAt(system, target, beside, JournalOf(prefix), shownPath, newContent, changed, &folderClosed);
    } catch (const std::exception&) {
        // The one in the state folder goes only once the copy's removal is durable: a copy that a
        // power loss brings back must find it still there (see RemoveJournal). Left there, it does
        // no harm: the file is unchanged, and the next open drops both.
        if (!Exists(system, JournalOf(beside)) && system.SyncFolder(FolderOf(beside))) {
            try {
                RemoveOne(system, JournalOf(prefix));
            } catch (const std::exception&) {
            }
        }
        throw;
    }
}

void RemoveJournal(files::System& system, const std::string& prefix, const std::string& target, bool ownSave)
{
    // The copy beside a name goes first, the one in the state folder last: a copy beside a name is
    // found only through that name, so it must never outlive the one that every name finds (a
    // save through another name would not see it, and it would then undo that save). The save that
    // wrote both knows where its copy is; a recovery reads the journal to learn it.
    const std::string journal = JournalOf(prefix);
    const std::string besideTarget = JournalOf(SideFilePrefix(system, target, true));
    const std::string copy = !ownSave                             ? CopyOf(system, prefix, target)
        : besideTarget != journal && Exists(system, besideTarget) ? besideTarget
                                                                  : std::string();
    const bool journalInState = InStateFolder(system, journal);
    for (const std::string& name : journalInState ? std::vector<std::string> {copy, journal} : std::vector<std::string> {journal, copy})
        if (!name.empty() && Exists(system, name))
            RemoveOne(system, name);
}

void RollBack(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath)
{
    const std::string journal = JournalOf(prefix);
    JournalContent content;
    if (!ReadJournal(system, journal, content))
        ThrowOpenError(journal, "Not a whole rollback journal");
    ReadFile from = OpenToRead(system, journal, journal);
    if (std::fseek(from.get(), static_cast<long>(content.oldStart), SEEK_SET) != 0)
        ThrowReadError(journal, errno != 0 ? errno : EIO);
    const int descriptor = system.OpenForOverwrite(target);
    if (descriptor < 0)
        ThrowCreateError(shownPath, errno);
    errno = 0;
    const long long size = CopyRest(system, from.get(), descriptor, nullptr, content.oldContent.Length());
    if (size < 0 || static_cast<unsigned long long>(size) != content.oldContent.Length()
        || !system.CutToLength(descriptor, static_cast<unsigned long long>(size)) || !system.SyncFile(descriptor)) {
        const int error = errno;
        system.CloseFile(descriptor);
        ThrowWriteError(shownPath, error != 0 ? error : EIO);
    }
    if (system.CloseFile(descriptor) != 0)
        ThrowWriteError(shownPath, errno);
    from.reset();
    RemoveJournal(system, prefix, target, false);
}

bool HasInterruptedSave(const std::string& path, files::System& system)
{
    const Journal journal = FoundJournal(system, system.FollowLinks(path));
    return !journal.name.empty() && !journal.foreign;
}

bool JournalNear(files::System& system, const std::string& path, const FileIdentity& identity)
{
    // The same two looks as FoundJournal, with the identity the caller already has.
    if (Exists(system, JournalOf(SideFilePrefix(system, path, true))))
        return true;
    std::string inState;
    try {
        inState = JournalOf(StatePrefix(system, identity, false));
    } catch (const std::exception&) {
        return false; // no state folder: no journal can be there
    }
    return Exists(system, inState);
}

struct StateJournals::Listing {
    std::string folder;
    FileIdentity identity;                    // of the folder listed
    files::FolderWatch watch;                 // started before the listing
    std::unordered_set<std::string> journals; // the journals' names at the listing
    std::vector<std::string> appeared;        // names that came after it, taken by Settle()

    explicit Listing(const std::string& stateFolder)
        : folder(stateFolder)
        , watch(stateFolder)
    {
    }
};

namespace {

const std::string JournalEnding = ".optswitch-journal";

bool IsJournalName(const std::string& name)
{
    return name.size() > JournalEnding.size() && name.compare(name.size() - JournalEnding.size(), JournalEnding.size(), JournalEnding) == 0;
}

} // namespace

StateJournals::StateJournals(files::System& system)
    : system_(system)
{
    std::string folder;
    try {
        folder = system.StateFolder(false);
    } catch (const std::exception&) {
        return; // no state folder can be named: no journal can be there, and Near() finds none
    }
    auto listing = std::make_unique<Listing>(folder);
    if (!listing->watch.Active())
        return;
    listing->identity = system.IdentityOf(folder);
    if (!listing->identity.exists)
        return;
    for (std::string& name : system.EntryNames(folder))
        if (IsJournalName(name))
            listing->journals.insert(std::move(name));
    listing_ = std::move(listing);
}

StateJournals::~StateJournals() = default;

bool StateJournals::Near(const std::string& path, const FileIdentity& identity, const files::FolderAnchor* anchor)
{
    if (!listing_)
        return JournalNear(system_, path, identity);
    const std::string beside = JournalOf(SideFilePrefix(system_, path, true));
    return (anchor ? anchor->Exists(beside) : Exists(system_, beside))
        || (!listing_->journals.empty() && listing_->journals.count(IdentityName(identity) + JournalEnding) != 0);
}

bool StateJournals::Settle()
{
    // The folder's path must still lead to the folder watched: one put in its place since has
    // not been watched.
    if (!listing_)
        return true; // each file was looked for on its own, before its read
    return listing_->watch.TakeNewNames(listing_->appeared) && system_.IdentityOf(listing_->folder) == listing_->identity;
}

bool StateJournals::AppearedFor(const FileIdentity& identity) const
{
    if (!listing_ || listing_->appeared.empty()) // most runs: no journal came, and no name to make
        return false;
    const std::string name = IdentityName(identity) + JournalEnding;
    return std::find(listing_->appeared.begin(), listing_->appeared.end(), name) != listing_->appeared.end();
}

bool RecoverInterruptedSave(const std::string& path, SaveObserver& observer, files::System& system, bool forWriting)
{
    const std::string target = system.FollowLinks(path);
    const Journal journal = FoundJournal(system, target);
    if (journal.name.empty())
        return false;
    if (journal.foreign) {
        SayLeftAlone(journal, observer);
        return false;
    }
    const auto leaveAlone = [&](const std::string& why) {
        std::string text = "The rollback journal \"" + journal.name + "\" was left alone: " + why + ". It was not applied to \""
            + path + "\", which is not saved while it is there; it may hold a copy of the file from before an interrupted save. "
            + "Remove it to save the file again";
        const std::string who = WhoMayRemove(system, journal.name);
        if (!who.empty())
            text += "; " + who;
        if (forWriting)
            throw Error(text);
        observer.Notice(text);
        return false;
    };
    const std::string prefix = journal.name.substr(0, journal.name.size() - std::string("journal").size());
    const std::string distrust = Distrust(system, journal.name, target);
    if (!distrust.empty())
        return leaveAlone(distrust);
    JournalContent content;
    if (!ReadJournal(system, journal.name, content))
        return leaveAlone("it is not a whole rollback journal of this program");
    const ContentDigest now = DigestOfFile(system, target, path);
    if (now == content.newContent || now == content.oldContent) {
        // The save finished before its journal went, or never touched the file: nothing to put back.
        const files::DeferredSignals deferred;
        RemoveJournal(system, prefix, target, false);
        RemoveAllSideFiles(system, prefix, content.recorded, content.companion, target);
        return false;
    }
    if ((now.Length() != content.newContent.Length() && now.Length() != content.oldContent.Length())
        || !OnlyChangedBytesDiffer(system, target, path, journal.name, content))
        return leaveAlone("the file has changed since the save it was made for");
    const files::DeferredSignals deferred;
    RollBack(system, target, prefix, path);
    RemoveAllSideFiles(system, prefix, content.recorded, content.companion, target);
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
    RecoverInterruptedSave(path, observer, system, false);
}

} // namespace optswitch
