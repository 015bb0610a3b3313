/*
 * Forces a file's data, and on POSIX a folder's entries, to disk through each system's own call;
 * the Windows folder sync does nothing.
 */
#include "platform/file_sync.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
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

void SyncFolder(const std::string&)
{
    // NTFS makes a completed rename durable on its own.
}

#else

bool SyncFile(int fileDescriptor)
{
    return fileDescriptor >= 0 && ::fsync(fileDescriptor) == 0;
}

void SyncFolder(const std::string& folder)
{
    // A folder that cannot be opened is skipped, and the fsync result is ignored, since folder
    // sync is best effort.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

#endif

} // namespace optswitch
