// SPDX-License-Identifier: MIT
#include "core/system/file_system.h"
#include "core/system/folder_anchor.h"
#include "core/paths.h"

#include "core/errors.h"
#include "core/system/file_sync.h"
#include "core/system/half_replacement_windows.h"
#include "core/wide_text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>

// Every name goes to the system through the wide functions, as a "\\?\" path (see WidePath): any
// name that Windows can hold, of any length, is opened and saved. Failures leave errno set to the
// system's error code (FromSystemError), so the user reads the system's own words.
namespace optswitch::files {

namespace {

int FailWith(DWORD systemError)
{
    errno = FromSystemError(systemError);
    return -1;
}

// Whether an error may be another program holding the file for a moment: an editor saving, a
// virus scanner or a sync tool reading it, a deletion that is still pending.
bool MayPassSoon(DWORD error, bool accessDeniedMayPass)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
        || (accessDeniedMayPass && error == ERROR_ACCESS_DENIED);
}

// Runs `attempt` (true on success, GetLastError set otherwise) until it succeeds, fails for good,
// or about a second has passed while the file was busy.
template <class Attempt>
bool RetryWhileBusy(Attempt attempt, bool accessDeniedMayPass)
{
    DWORD pause = 10;
    for (DWORD waited = 0;; waited += pause, pause *= 2) {
        if (attempt())
            return true;
        const DWORD error = GetLastError();
        if (!MayPassSoon(error, accessDeniedMayPass) || waited >= 1000)
            return false;
        Sleep(pause);
        SetLastError(error);
    }
}

int DescriptorOf(HANDLE handle, int flags)
{
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return descriptor;
}

// A pseudo-random number for temporary names: the process, the clock and a counter mixed.
unsigned long long NameSalt()
{
    static unsigned long long counter = 0;
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    unsigned long long x = static_cast<unsigned long long>(ticks.QuadPart) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32)
        ^ (++counter * 0x9E3779B97F4A7C15ULL);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether nothing at all is there under the name, not even a file whose deletion is pending.
bool NothingThere(const std::wstring& path)
{
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The name under which PutInPlace keeps the old file while ReplaceFile swaps the files: the
// temporary file's name (".NAME.optswitch-XXXXXX", see FileReplacement) with its last character
// made "~".
std::wstring BackupNameFor(const std::wstring& temporary)
{
    return temporary.substr(0, temporary.size() - 1) + L"~";
}

// Whether a save of the file at `path` is between moving the old file away and moving the new one
// in: some backup name of that file exists. ReplaceFile leaves the file's own name empty for that
// moment, and so does a replacement that half failed until it is finished.
bool ReplacementInProgress(const std::wstring& path)
{
    const auto separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos)
        return false;
    const std::wstring pattern = path.substr(0, separator + 1) + L"." + path.substr(separator + 1) + L".optswitch-*~";
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

bool Move(const std::wstring& from, const std::wstring& to);

// The temporary file that goes with a backup name: the same name with a digit for the "~"; empty
// unless exactly one is there.
std::wstring ReplacementOf(const std::wstring& backup)
{
    std::wstring found;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const std::wstring candidate = backup.substr(0, backup.size() - 1) + digit;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!found.empty())
            return {};
        found = candidate;
    }
    return found;
}

// A save that stopped between ReplaceFile's two renames (killed, or its own finishing failed)
// leaves the old file under a backup name, the new one under its temporary name, and nothing under
// the file's own name. That save's lock was on the old file, which the backup name leads to now:
// whoever takes that lock knows that the save is gone, and finishes the replacement for it,
// holding the lock: the new file goes in place where it can be moved (it was synced before the
// replacement began), else the old one goes back. A backup whose lock is held belongs to a live
// save, which is waited for. Returns whether something is under the file's name again.
bool FinishAbandonedReplacement(const std::wstring& path)
{
    const auto separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos)
        return false;
    const std::wstring folder = path.substr(0, separator + 1);
    const std::wstring pattern = folder + L"." + path.substr(separator + 1) + L".optswitch-*~";
    std::vector<std::wstring> backups;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do
        backups.push_back(folder + entry.cFileName);
    while (FindNextFileW(search, &entry));
    FindClose(search);

    for (const std::wstring& backup : backups) {
        const HANDLE held = CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            continue;
        OVERLAPPED where {};
        where.OffsetHigh = SaveLockOffsetHigh;
        if (!LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
            CloseHandle(held);
            continue;
        }
        if (NothingThere(path)) {
            const std::wstring replacement = ReplacementOf(backup);
            std::string reason;
            if (replacement.empty() || !FinishHalfReplacement(path, replacement, backup, reason))
                Move(backup, path);
            SyncFolder(Utf8Text(folder));
        }
        UnlockFileEx(held, 0, 1, 0, &where);
        CloseHandle(held);
        if (!NothingThere(path))
            return true;
    }
    return false;
}

// Opens the file as `open` does (true on success, GetLastError set otherwise). While another
// save of the file has its name empty for a moment, "not found" is not the answer: the open is
// tried again until the new file is in place, for at most the save lock's patience. Only when no
// save is seen at it, twice in a row (one may end between the open and the look), is the file
// missing.
template <class Open>
bool OpenThroughReplacement(const std::wstring& path, Open open)
{
    const ULONGLONG deadline = GetTickCount64() + 5000;
    bool lookedOnce = false;
    for (;;) {
        if (open())
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND || GetTickCount64() >= deadline)
            return false;
        if (ReplacementInProgress(path)) {
            lookedOnce = false;
            if (!FinishAbandonedReplacement(path))
                Sleep(1);
        } else if (lookedOnce) {
            SetLastError(error);
            return false;
        } else {
            lookedOnce = true;
        }
    }
}

// ReplaceFile is documented to give the new file the old one's attributes; not every
// implementation does (Wine drops "hidden"). The file keeps its hidden, system and not-indexed
// marks, and is marked for the archive, as any written file is.
void KeepAttributes(const std::wstring& path, DWORD old)
{
    if (old == INVALID_FILE_ATTRIBUTES)
        return;
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD now = GetFileAttributesW(path.c_str());
    if (now == INVALID_FILE_ATTRIBUTES)
        return;
    const DWORD wanted = (now & ~Kept) | (old & Kept) | FILE_ATTRIBUTE_ARCHIVE;
    if (wanted != now)
        SetFileAttributesW(path.c_str(), wanted & ~FILE_ATTRIBUTE_NORMAL);
}

bool Move(const std::wstring& from, const std::wstring& to)
{
    return RetryWhileBusy([&] { return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0; },
        true);
}

} // namespace

std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size)
{
    const std::wstring name = WidePath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Every kind of sharing is granted: while the file is read (or held by the save lock) it may
    // still be read, written or replaced by others, and by the save that reads it.
    const bool opened = OpenThroughReplacement(name, [&] {
        return RetryWhileBusy(
            [&] {
                handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
                return handle != INVALID_HANDLE_VALUE;
            },
            false);
    });
    if (!opened) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        reason = folder ? SystemReason(EISDIR) : SystemReason(FromSystemError(error));
        return nullptr;
    }
    // Only a disk file is a profile file: a device or a pipe under the name is refused.
    BY_HANDLE_FILE_INFORMATION information {};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const bool known = disk && GetFileInformationByHandle(handle, &information);
    if (!disk || (known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(handle);
        reason = "Not a regular file";
        return nullptr;
    }
    if (size)
        *size = known ? (static_cast<unsigned long long>(information.nFileSizeHigh) << 32 | information.nFileSizeLow) : 0;
    const int descriptor = DescriptorOf(handle, _O_RDONLY);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "rb");
    if (!file) {
        reason = SystemReason(errno);
        if (descriptor >= 0)
            _close(descriptor);
        return nullptr;
    }
    // Our own buffer is the only one: the C library's would copy every byte once more.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

std::FILE* OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size)
{
    // Windows has no open that refuses a final link: the name is looked at first.
    isLink = FollowLinks(path) != path;
    if (isLink)
        return nullptr;
    std::FILE* file = OpenForReading(path, reason, &size);
    if (file)
        identity = optswitch::IdentityOf(path);
    return file;
}

std::string FollowLinks(const std::string& path)
{
    // Replacing a file through a symlink on Windows replaces the link's target as well.
    return path;
}

FileFacts Inspect(const std::string& path)
{
    FileFacts facts;
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return facts;
    facts.exists = true;
    facts.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A file with several names (hard links) is written in place, so that every name keeps it.
    const HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information))
        facts.links = information.nNumberOfLinks;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (facts.isFolder)
        facts.refusal = EISDIR;
    else if (attributes & FILE_ATTRIBUTE_READONLY)
        facts.refusal = FromSystemError(ERROR_ACCESS_DENIED);
    return facts;
}

int CreateUniqueFile(std::string& nameTemplate)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = nameTemplate;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06llu", NameSalt() % 1000000ULL);
        name.replace(name.size() - 6, 6, digits);
        const std::wstring wide = WidePath(name);
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            nameTemplate = name;
            return DescriptorOf(handle, _O_WRONLY);
        }
        const DWORD error = GetLastError();
        // A name that is taken, or held by a file whose deletion is pending, is passed over; an
        // access denial for a free name is the folder refusing new files.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || (error == ERROR_ACCESS_DENIED && !NothingThere(wide)))
            continue;
        return FailWith(error);
    }
    return FailWith(ERROR_FILE_EXISTS);
}

int OpenForOverwrite(const std::string& path)
{
    const std::wstring name = WidePath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    const bool opened = RetryWhileBusy(
        [&] {
            handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_ATTRIBUTE_NORMAL, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        },
        false);
    if (!opened)
        return FailWith(GetLastError());
    return DescriptorOf(handle, _O_WRONLY);
}

bool ReserveRoom(int descriptor, unsigned long long size)
{
    // Growing the file allocates its room at once; a file that is long enough has it already.
    const long long current = _filelengthi64(descriptor);
    if (current < 0)
        return false;
    if (static_cast<unsigned long long>(current) >= size)
        return true;
    errno = _chsize_s(descriptor, static_cast<long long>(size));
    return errno == 0;
}

bool CutToLength(int descriptor, unsigned long long size)
{
    errno = _chsize_s(descriptor, static_cast<long long>(size));
    return errno == 0;
}

bool GiveOwnershipAndPermissions(int, const FileFacts&)
{
    // The replacement takes the old file's attributes and access rights in PutInPlace.
    return true;
}

bool WriteFully(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int written = _write(descriptor, data, piece);
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int CloseFile(int descriptor)
{
    return _close(descriptor);
}

void RemoveFile(const std::string& path)
{
    const std::wstring name = WidePath(path);
    RetryWhileBusy([&] { return DeleteFileW(name.c_str()) != 0; }, true);
}

bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    const std::wstring replacement = WidePath(temporary);
    const std::wstring replaced = WidePath(target);
    if (!Exists(replaced)) {
        if (Move(replacement, replaced))
            return true;
        reason = SystemReason(FromSystemError(GetLastError()));
        return false;
    }

    // ReplaceFile keeps the old file's attributes, access rights (its ACL: the replacement is
    // given the old security descriptor) and streams. The old file goes to
    // a backup name, so that every documented failure leaves a known file under each name: the
    // backup's last character is not a digit, so it is never another save's temporary name.
    const std::wstring backup = BackupNameFor(replacement);
    const DWORD oldAttributes = GetFileAttributesW(replaced.c_str());
    const bool replacedNow = RetryWhileBusy(
        [&] {
            return ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
                != 0;
        },
        true);
    if (replacedNow) {
        DeleteFileW(backup.c_str());
        KeepAttributes(replaced, oldAttributes);
        return true;
    }
    const DWORD error = GetLastError();
    reason = SystemReason(FromSystemError(error));
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        return false; // both files keep their names (ERROR_UNABLE_TO_MOVE_REPLACEMENT included, given a backup name)

    return FinishHalfReplacement(replaced, replacement, backup, reason);
}

SwapResult SwapInPlace(const std::string&, const std::string&, std::string&)
{
    // ReplaceFileW (PutInPlace) is the one replacement Windows offers; it keeps no old file to look at.
    return SwapResult::Unsupported;
}

bool FinishHalfReplacement(const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup,
    std::string& reason)
{
    if (Move(replacement, replaced)) {
        DeleteFileW(backup.c_str());
        return true;
    }
    if (!Move(backup, replaced)) {
        std::wstring shown = backup.rfind(L"\\\\?\\", 0) == 0 ? backup.substr(4) : backup;
        reason += "; the old content is in \"" + Utf8Text(shown) + "\"";
    }
    return false;
}

long long CurrentUser()
{
    return -1;
}

bool MeansFolderIsClosed(int error)
{
    return error == FromSystemError(ERROR_ACCESS_DENIED);
}

void KeepRunningPastFileSizeLimit()
{
    // Windows has no file size signal.
}

// The reader reads through the stream: a descriptor's reads may translate line breaks.
int DescriptorToRead(std::FILE*)
{
    return -1;
}

long long ReadSome(int descriptor, char* into, std::size_t size)
{
    return ::_read(descriptor, into, static_cast<unsigned>(size < 0x40000000 ? size : 0x40000000));
}

long long SeekTo(int descriptor, long long offset, int whence)
{
    return ::_lseeki64(descriptor, offset, whence);
}

void CloseDescriptor(int descriptor)
{
    ::_close(descriptor);
}

// Windows has no lookup from an open folder: every name is looked up by its whole path.
FolderAnchor::FolderAnchor(const std::string& folder)
    : prefix_(folder)
{
}

FolderAnchor::~FolderAnchor() = default;

const char* FolderAnchor::Under(const std::string&) const
{
    return nullptr;
}

FolderAnchor::Opened FolderAnchor::OpenItself(
    const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size) const
{
    return {files::OpenFileItself(path, reason, isLink, identity, size), -1};
}

bool FolderAnchor::Exists(const std::string& path) const
{
    return Inspect(path).exists;
}

} // namespace optswitch::files
