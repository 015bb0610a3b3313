// SPDX-License-Identifier: MIT
#include "core/system/file_sync.h"

#ifdef _WIN32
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

bool SyncFolder(const std::string&)
{
    // NTFS makes a completed rename durable on its own.
    return true;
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
