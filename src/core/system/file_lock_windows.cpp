// SPDX-License-Identifier: MIT
#include "core/system/file_lock_attempt.h"
#include "core/system/half_replacement_windows.h"
#include "core/wide_text.h"

#include <io.h>
#include <windows.h>

namespace optswitch {

namespace {

HANDLE HandleOf(std::FILE* file)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

// Whether `path` still names the file open on `handle`.
bool StillNamed(HANDLE handle, const std::string& path)
{
    const HANDLE named = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION open {};
    BY_HANDLE_FILE_INFORMATION current {};
    const bool same = GetFileInformationByHandle(handle, &open) && GetFileInformationByHandle(named, &current)
        && open.dwVolumeSerialNumber == current.dwVolumeSerialNumber && open.nFileIndexHigh == current.nFileIndexHigh
        && open.nFileIndexLow == current.nFileIndexLow;
    CloseHandle(named);
    return same;
}

// Whether something is under the own name of the file whose backup name is `backup`
// ("FOLDER\.NAME.optswitch-XXXXX~" belongs to "FOLDER\NAME").
bool OwnNameOfBackupTaken(const std::wstring& backup)
{
    const auto separator = backup.find_last_of(L'\\');
    const std::wstring folder = separator == std::wstring::npos ? std::wstring() : backup.substr(0, separator + 1);
    const std::wstring entry = backup.substr(folder.size());
    const std::wstring marker = L".optswitch-";
    const auto at = entry.rfind(marker);
    if (entry.size() < 2 || entry[0] != L'.' || at == std::wstring::npos || at < 1)
        return false;
    return GetFileAttributesW((folder + entry.substr(1, at - 1)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

namespace files {

TryLockResult TryLock(std::FILE* file, const std::string& path)
{
    const HANDLE handle = HandleOf(file);
    OVERLAPPED where {};
    where.OffsetHigh = SaveLockOffsetHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
        return StillNamed(handle, path) ? TryLockResult::Locked : TryLockResult::Replaced;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? TryLockResult::Busy : TryLockResult::NoLocks;
}

void MarkInUse(int)
{
    // A temporary file is open without sharing: nobody can remove it while it is written.
}

bool IsAbandoned(const std::string& path)
{
    const std::wstring name = WidePath(path);
    // The old file under a replacement's backup name ("...~", see PutInPlace) is the only copy of
    // the old content while nothing is under the file's own name: only the open that finishes that
    // replacement, under its lock, may remove it. Once the file's name is back it is a leftover.
    if (!name.empty() && name.back() == L'~' && !OwnNameOfBackupTaken(name))
        return false;
    // A live save holds its temporary and side files open, while it writes them and while it copies
    // from them: an open that shares nothing fails then. A file nobody has open is a leftover.
    const HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | DELETE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool file = GetFileInformationByHandle(handle, &information)
        && (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    CloseHandle(handle);
    return file;
}

} // namespace files

} // namespace optswitch
