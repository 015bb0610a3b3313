// SPDX-License-Identifier: MIT
#include "core/system/file_lock_attempt.h"
#include "core/wide_text.h"

#include <io.h>
#include <windows.h>

namespace optswitch {

namespace {

// Windows locks byte ranges, and a locked range cannot be read through another handle, not even
// by this process. The lock therefore covers one byte far past the end of any profile file.
constexpr DWORD LockedByteHigh = 0x7fffffff;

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

} // namespace

namespace files {

TryLockResult TryLock(std::FILE* file, const std::string& path)
{
    const HANDLE handle = HandleOf(file);
    OVERLAPPED where {};
    where.OffsetHigh = LockedByteHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
        return StillNamed(handle, path) ? TryLockResult::Locked : TryLockResult::Replaced;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? TryLockResult::Busy : TryLockResult::NoLocks;
}

void MarkInUse(int)
{
    // A temporary file is open without sharing: nobody can remove it while it is written.
}

bool IsAbandoned(const std::string&)
{
    // Removal of a file that is open fails: what can be removed is abandoned.
    return true;
}

} // namespace files

} // namespace optswitch
