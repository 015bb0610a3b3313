// SPDX-License-Identifier: MIT
#include "core/system/file_system.h"
#include "core/system/folder_anchor.h"
#include "core/paths.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace optswitch::files {

namespace {

// The stream of an open descriptor; nullptr with the reason, the descriptor closed, when none can
// be made.
std::FILE* StreamOf(int descriptor, std::string& reason)
{
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        reason = std::strerror(errno);
        ::close(descriptor);
        return nullptr;
    }
    // The caller reads into its own buffer: the C library's would copy every byte once more.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

// The stream of an open descriptor when it is a regular file, its status in `info`; otherwise
// nullptr with the reason, the descriptor closed.
std::FILE* RegularFileStream(int descriptor, struct stat& info, std::string& reason)
{
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        ::close(descriptor);
        return nullptr;
    }
    // A regular file never blocks, so O_NONBLOCK changes nothing for its reads: it stays, which
    // spares a call to the system per file (a command over ten thousand profiles opens each).
    return StreamOf(descriptor, reason);
}

} // namespace

std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    std::FILE* file = RegularFileStream(descriptor, info, reason);
    if (file && size)
        *size = static_cast<unsigned long long>(info.st_size);
    return file;
}

namespace {

// The descriptor of `name` looked up from the folder `folder` (AT_FDCWD: the current one), opened
// as OpenFileItself opens it when it is a regular file; otherwise -1 with the reason.
int OpenRegularFileAt(int folder, const char* name, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size)
{
    isLink = false;
    // O_NOFOLLOW: a symlink as the name's last part fails with ELOOP, so a name that opens is the
    // file itself, and the descriptor's fstat is the one look at it. A regular file never blocks,
    // so O_NONBLOCK changes nothing for its reads.
    const int descriptor = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (descriptor < 0) {
        isLink = errno == ELOOP;
        reason = isLink ? std::string() : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        ::close(descriptor);
        return -1;
    }
    identity.exists = true;
    identity.device = static_cast<unsigned long long>(info.st_dev);
    identity.index = static_cast<unsigned long long>(info.st_ino);
    size = static_cast<unsigned long long>(info.st_size);
    return descriptor;
}

// OpenFileItself for `name` looked up from the folder `folder`.
std::FILE* OpenFileItselfAt(int folder, const char* name, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size)
{
    const int descriptor = OpenRegularFileAt(folder, name, reason, isLink, identity, size);
    return descriptor < 0 ? nullptr : StreamOf(descriptor, reason);
}

} // namespace

std::FILE* OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size)
{
    return OpenFileItselfAt(AT_FDCWD, path.c_str(), reason, isLink, identity, size);
}

FolderAnchor::FolderAnchor(const std::string& folder)
    : prefix_(folder)
{
    if (prefix_.empty())
        return; // the current folder: names are short already
    if (prefix_.back() != '/')
        prefix_ += '/';
    // O_PATH: only a place to look up from, which needs no right to read the folder's entries.
    descriptor_ = ::open(prefix_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FolderAnchor::~FolderAnchor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

const char* FolderAnchor::Under(const std::string& path) const
{
    if (descriptor_ < 0 || path.size() <= prefix_.size() || path.compare(0, prefix_.size(), prefix_) != 0)
        return nullptr;
    return path.c_str() + prefix_.size();
}

FolderAnchor::Opened FolderAnchor::OpenItself(
    const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size) const
{
    const char* const name = Under(path);
    if (!name)
        return {files::OpenFileItself(path, reason, isLink, identity, size), -1};
    return {nullptr, OpenRegularFileAt(descriptor_, name, reason, isLink, identity, size)};
}

bool FolderAnchor::Exists(const std::string& path) const
{
    const char* const name = Under(path);
    struct stat info {};
    return name ? ::fstatat(descriptor_, name, &info, 0) == 0 : Inspect(path).exists;
}

int DescriptorToRead(std::FILE* file)
{
    return ::fileno(file);
}

long long ReadSome(int descriptor, char* into, std::size_t size)
{
    ssize_t got = 0;
    do
        got = ::read(descriptor, into, size);
    while (got < 0 && errno == EINTR);
    return got;
}

long long SeekTo(int descriptor, long long offset, int whence)
{
    return ::lseek(descriptor, offset, whence);
}

void CloseDescriptor(int descriptor)
{
    ::close(descriptor);
}

std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0)
            return current;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() == '/')
            current = std::move(target);
        else
            current = FolderOf(current).append(target);
    }
    return current;
}

FileFacts Inspect(const std::string& path)
{
    FileFacts facts;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return facts;
    facts.exists = true;
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.permissions = info.st_mode & 07777;
    facts.owner = info.st_uid;
    facts.group = info.st_gid;
    facts.links = info.st_nlink;
    // A file without any write permission is read-only for everybody, the superuser included,
    // as a read-only file is on the systems this tool's files come from.
    if (facts.isFolder)
        facts.refusal = EISDIR;
    else if ((info.st_mode & 0222) == 0)
        facts.refusal = EACCES;
    else if (::access(path.c_str(), W_OK) != 0)
        facts.refusal = errno;
    return facts;
}

int CreateUniqueFile(std::string& nameTemplate)
{
    return ::mkostemp(nameTemplate.data(), O_CLOEXEC);
}

int OpenForOverwrite(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

bool ReserveRoom(int descriptor, unsigned long long size)
{
    if (size == 0)
        return true;
    struct stat before {};
    if (::fstat(descriptor, &before) != 0)
        return false;
    const int error = ::posix_fallocate(descriptor, 0, static_cast<off_t>(size));
    if (error == 0)
        return true;
    // Some file systems keep what they managed to add before running out: the file goes back to
    // its old length (its old bytes were never touched).
    struct stat after {};
    // Best effort: where the cut fails too, the allocation's error is still the one reported.
    if (::fstat(descriptor, &after) == 0 && after.st_size > before.st_size)
        [[maybe_unused]]
        const int cut = ::ftruncate(descriptor, before.st_size);
    errno = error;
    return false;
}

bool CutToLength(int descriptor, unsigned long long size)
{
    return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

bool GiveOwnershipAndPermissions(int descriptor, const FileFacts& replaced)
{
    mode_t mode = static_cast<mode_t>(replaced.permissions);
    if (replaced.exists) {
        // A save by the superuser must not take the file away from its owner. Others may only give
        // a group they belong to; where that fails the file keeps the group it was created with.
        // The owner goes first: changing it clears the set-user and set-group bits.
        struct stat info {};
        if (::fstat(descriptor, &info) == 0
            && (info.st_uid != static_cast<uid_t>(replaced.owner) || info.st_gid != static_cast<gid_t>(replaced.group))) {
            if (::fchown(descriptor, static_cast<uid_t>(replaced.owner), static_cast<gid_t>(replaced.group)) != 0)
                [[maybe_unused]]
                const int groupOnly = ::fchown(descriptor, static_cast<uid_t>(-1),
                    static_cast<gid_t>(replaced.group));
        }
    } else {
        // A new file gets the usual permissions less the user's mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    return ::fchmod(descriptor, mode) == 0;
}

bool WriteFully(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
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
    return ::close(descriptor);
}

void RemoveFile(const std::string& path)
{
    ::unlink(path.c_str());
}

bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    if (::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

SwapResult SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return SwapResult::Swapped;
    // Not every file system swaps (EINVAL), not every kernel has the call (ENOSYS), and a name
    // with nothing under it has nothing to swap with (ENOENT).
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == ENOENT)
        return SwapResult::Unsupported;
    reason = std::strerror(errno);
    return SwapResult::Failed;
#else
    (void)temporary;
    (void)target;
    (void)reason;
    return SwapResult::Unsupported;
#endif
}

long long CurrentUser()
{
    return static_cast<long long>(::geteuid());
}

bool MeansFolderIsClosed(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

void KeepRunningPastFileSizeLimit()
{
    // Once a process: every save asks for it, and nothing in the program turns it back.
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    static_cast<void>(ignored);
}

} // namespace optswitch::files
