#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace optswitch::files {

namespace {

std::string LastErrorText()
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
        0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

} // namespace

std::FILE* OpenForReading(const std::string& path, std::string& reason)
{
    // Shared for deleting as well, so that a save can put a new file in place while the old one is
    // open for reading (and for its save lock).
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            reason = std::strerror(EISDIR);
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            reason = std::strerror(ENOENT);
        else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            reason = std::strerror(EACCES);
        else {
            SetLastError(error);
            reason = LastErrorText();
        }
        return nullptr;
    }
    // Only a disk file is a profile file: a device or a pipe under the name is refused.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        reason = "Not a regular file";
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "rb");
    if (!file) {
        reason = std::strerror(errno);
        _close(descriptor);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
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
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return facts;
    facts.exists = true;
    facts.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (facts.isFolder)
        facts.refusal = EISDIR;
    else if (attributes & FILE_ATTRIBUTE_READONLY)
        facts.refusal = EACCES;
    return facts;
}

int CreateUniqueFile(std::string& nameTemplate)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = nameTemplate;
        const unsigned long long salt = GetTickCount64() * 7919ULL + static_cast<unsigned long long>(attempt) * 104729ULL
            + GetCurrentProcessId();
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06llu", salt % 1000000ULL);
        name.replace(name.size() - 6, 6, digits);
        int descriptor = -1;
        if (_sopen_s(&descriptor, name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                _S_IREAD | _S_IWRITE)
            == 0) {
            nameTemplate = name;
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

int OpenForOverwrite(const std::string& path)
{
    int descriptor = -1;
    if (_sopen_s(&descriptor, path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return descriptor;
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
    DeleteFileA(path.c_str());
}

bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    // ReplaceFile keeps the old file's attributes and access rights; a new file is simply moved.
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (ReplaceFileA(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
    } else if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    reason = LastErrorText();
    return false;
}

bool MeansFolderIsClosed(int error)
{
    return error == EACCES || error == EPERM;
}

void KeepRunningPastFileSizeLimit()
{
    // Windows has no file size signal.
}

} // namespace optswitch::files
