// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/system/file_identity.h"

// The few file system calls that a safe save needs and that differ between systems.
// Descriptors are C runtime file descriptors; failures leave errno set unless a reason is returned.
namespace optswitch::files {

struct FileFacts {
    bool exists = false;
    bool isFolder = false;
    int refusal = 0;             // an errno value when the file must not be written, else 0
    unsigned permissions = 0666; // the permission bits a replacement keeps
    long long owner = -1;        // the owning user and group a replacement keeps (-1: none)
    long long group = -1;
    unsigned long links = 1; // the number of names (hard links) the file has
};

// Opens a regular file for reading without ever waiting: a FIFO, a device or a folder under the
// name is refused instead of blocking the caller. Returns the unbuffered stream, or nullptr with
// the reason in `reason` ("Is a directory", "Not a regular file", or the system's). `size`, when
// given, receives the file's size at the open.
std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size = nullptr);

// The same for a name that is not a symlink, with the identity of the file opened, taken from the
// open file itself: a reader that knows the name leads straight to its file needs no other look at
// it, and its size at the open. A symlink under the name is not opened: `isLink` is set (and `reason` left empty), and the
// caller takes the way that follows links.
std::FILE* OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size);

// The descriptor under a stream from OpenForReading or OpenFileItself, for a reader that reads
// through it rather than through the stream: -1 where the stream has none or where reading its
// descriptor could differ from reading the stream (on Windows, a descriptor may translate breaks).
int DescriptorToRead(std::FILE* file);
// read() that goes on after an interrupting signal: the count, 0 at the end, or -1 with errno.
long long ReadSome(int descriptor, char* into, std::size_t size);
// lseek(): the new offset, or -1 with errno.
long long SeekTo(int descriptor, long long offset, int whence);
// Closes a descriptor that was only read from.
void CloseDescriptor(int descriptor);

// The file that a chain of symlinks finally names, which need not exist yet.
std::string FollowLinks(const std::string& path);
FileFacts Inspect(const std::string& path);

// Creates a new file from a name ending in "XXXXXX" (replaced in place); -1 on failure.
int CreateUniqueFile(std::string& nameTemplate);
// Opens an existing file for writing from its start, its bytes left in place until overwritten;
// -1 on failure.
int OpenForOverwrite(const std::string& path);
// Makes sure the file has room for `size` bytes, so that writing them cannot run out of space;
// the file may grow to that size. False with errno set when the room is not there.
bool ReserveRoom(int descriptor, unsigned long long size);
// Cuts the file to its first `size` bytes.
bool CutToLength(int descriptor, unsigned long long size);
// Gives a new file the owner, group and permissions of the one it replaces, or the usual
// permissions when there was none. An owner the process may not give is left as it is.
bool GiveOwnershipAndPermissions(int descriptor, const FileFacts& replaced);
bool WriteFully(int descriptor, const char* data, std::size_t size);
int CloseFile(int descriptor);
void RemoveFile(const std::string& path);
// Puts `temporary` in the place of `target` in one step; on failure, the system's reason.
bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason);
// What SwapInPlace did: Unsupported leaves both names as they were (the file system, or the
// system, has no such step, or there is no file under `target` to swap with).
enum class SwapResult { Swapped,
    Unsupported,
    Failed };
// Swaps the files under `temporary` and `target` in one step; Failed with the system's reason.
SwapResult SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason);
// The user this process runs as, in the numbers FileFacts::owner uses; -1 where files carry no
// such number (Windows: their rights are in their ACL).
long long CurrentUser();
// Whether an error from CreateUniqueFile means that the folder takes no new files.
bool MeansFolderIsClosed(int error);

} // namespace optswitch::files
