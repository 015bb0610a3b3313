#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The few file system calls that a safe save needs and that differ between systems.
// Descriptors are C runtime file descriptors; failures leave errno set unless a reason is returned.
namespace optswitch::files {

#ifdef _WIN32
inline constexpr const char* PathSeparators = "/\\";
#else
inline constexpr const char* PathSeparators = "/";
#endif

// The folder part of a path, ending in its separator ("./" for a bare name).
inline std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of(PathSeparators);
    return separator == std::string::npos ? std::string("./") : path.substr(0, separator + 1);
}

struct FileFacts {
    bool exists = false;
    bool isFolder = false;
    int refusal = 0;              // an errno value when the file must not be written, else 0
    unsigned permissions = 0666;  // the permission bits a replacement keeps
};

#ifdef _WIN32
// Opens a file for reading in binary mode, sharing it with every other use, a replacement included;
// nullptr with errno set on failure (a folder is refused with EISDIR).
std::FILE* OpenForReading(const std::string& path);
#endif

// The file that a chain of symlinks finally names, which need not exist yet.
std::string FollowLinks(const std::string& path);
FileFacts Inspect(const std::string& path);

// Creates a new file from a name ending in "XXXXXX" (replaced in place); -1 on failure.
int CreateUniqueFile(std::string& nameTemplate);
// Opens a file for writing from its start, emptied, created when missing; -1 on failure.
int OpenForRewrite(const std::string& path, unsigned permissions);
// Gives a new file the permissions of the one it replaces (existed) or the usual ones.
bool GivePermissions(int descriptor, unsigned permissions, bool existed);
bool WriteFully(int descriptor, const char* data, std::size_t size);
int CloseFile(int descriptor);
void RemoveFile(const std::string& path);
// Puts `temporary` in the place of `target` in one step; on failure, the system's reason.
bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason);
// Whether an error from CreateUniqueFile means that the folder takes no new files.
bool MeansFolderIsClosed(int error);
// Lets a write past the file size limit fail instead of ending the process.
void KeepRunningPastFileSizeLimit();

} // namespace optswitch::files
