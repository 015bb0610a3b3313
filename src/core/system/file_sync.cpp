// SPDX-License-Identifier: MIT
#include "core/system/file_sync.h"

#ifdef _WIN32
#include "core/errors.h"
#include "core/wide_text.h"

#include <cerrno>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace optswitch {

#ifdef _WIN32

bool SyncFile(int fileDescriptor)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fileDescriptor));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void StartWriteBack(int, std::uint64_t, std::uint64_t)
{
}

bool SyncFolder(const std::string& folder)
{
    // A rename, a new entry or a removal is a change of the folder's index, which NTFS logs and
    // writes back later: a power loss before that may bring the old entries back. Flushing the
    // folder's own handle writes its index and the volume's log up to that change. The flush needs
    // a handle that may write (here: add a file, the right a save has in any folder it puts a file
    // in; else add a folder); a folder opened for reading cannot be flushed.
    const std::wstring name = WidePath(folder);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (const DWORD access : {DWORD {FILE_ADD_FILE}, DWORD {FILE_ADD_SUBDIRECTORY}}) {
        handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        errno = FromSystemError(GetLastError());
        return false;
    }
    const bool flushed = FlushFileBuffers(handle) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!flushed)
        errno = FromSystemError(error);
    return flushed;
}

#else

bool SyncFile(int fileDescriptor)
{
    return fileDescriptor >= 0 && ::fsync(fileDescriptor) == 0;
}

void StartWriteBack(int fileDescriptor, std::uint64_t offset, std::uint64_t length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fileDescriptor, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)fileDescriptor;
    (void)offset;
    (void)length;
#endif
}

bool SyncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
}

#endif

} // namespace optswitch
