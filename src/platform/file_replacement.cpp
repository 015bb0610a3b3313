#include "platform/file_replacement.h"

#include "platform/file_sync.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace optswitch {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Follows a chain of symlinks to the file they finally name, which need not exist yet.
std::string FollowLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + target;
    }
    return path;
}

// Temporary files are hidden and named after the file they replace: ".NAME.optswitch-XXXXXX".
std::string TemporaryPrefix(const std::string& target)
{
    const auto slash = target.find_last_of('/');
    return FolderOf(target) + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".optswitch-";
}

// A save that was killed between writing its temporary file and renaming it leaves that file
// behind; the next save of the same file removes it.
void RemoveLeftovers(const std::string& prefix)
{
    const std::string folder = FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == namePrefix.size() + 6 && name.compare(0, namePrefix.size(), namePrefix) == 0)
            ::unlink((folder + name).c_str());
    }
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

} // namespace

FileReplacement::FileReplacement(const std::string& path, Mode mode)
    : path_(path)
    , target_(FollowLinks(path))
{
    // Past the file size limit the system would kill the process in the middle of a save and
    // leave its temporary file behind; ignored, the write fails and the save is undone cleanly.
    std::signal(SIGXFSZ, SIG_IGN);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            ThrowCreateError(path_, EISDIR);
        // A file without any write permission is read-only for everybody, the superuser included,
        // as a read-only file is on the systems this tool's files come from.
        if ((existing.st_mode & 0222) == 0)
            ThrowCreateError(path_, EACCES);
        if (::access(target_.c_str(), W_OK) != 0)
            ThrowCreateError(path_, errno);
    }
    const mode_t permissions = exists ? (existing.st_mode & 07777) : 0666;

    if (mode == Mode::InPlace) {
        descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
        if (descriptor_ < 0)
            ThrowCreateError(path_, errno);
    } else {
        const std::string prefix = TemporaryPrefix(target_);
        RemoveLeftovers(prefix);
        temporary_ = prefix + "XXXXXX";
        descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (descriptor_ < 0) {
            const int error = errno;
            temporary_.clear();
            if (exists && (error == EACCES || error == EPERM || error == EROFS))
                throw NoRoomForTemporary("Cannot create a temporary file beside \"" + path_ + "\"");
            ThrowCreateError(path_, error);
        }
        // A new file gets the usual permissions less the user's mask; a replaced one keeps its own.
        mode_t fileMode = permissions;
        if (!exists) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            fileMode &= ~mask;
        }
        if (::fchmod(descriptor_, fileMode) != 0) {
            const int error = errno;
            Discard();
            ThrowCreateError(path_, error);
        }
    }
    pending_.reserve(FlushThreshold);
}

FileReplacement::~FileReplacement()
{
    Discard();
}

void FileReplacement::Discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void FileReplacement::FailWrite()
{
    const int error = errno != 0 ? errno : EIO;
    Discard();
    ThrowWriteError(path_, error);
}

void FileReplacement::FlushPending()
{
    if (pending_.empty())
        return;
    if (!WriteFully(descriptor_, pending_.data(), pending_.size()))
        FailWrite();
    pending_.clear();
}

void FileReplacement::WriteThrough(std::string_view bytes)
{
    if (!WriteFully(descriptor_, bytes.data(), bytes.size()))
        FailWrite();
}

void FileReplacement::Commit()
{
    if (descriptor_ < 0)
        ThrowWriteError(path_, EBADF);
    FlushPending();
    errno = 0;
    if (!SyncFile(descriptor_))
        FailWrite();
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            Discard();
            ThrowCreateError(path_, error);
        }
        temporary_.clear();
    }
    // The rename is made durable by syncing the folder; the new file is in place already, so a
    // failure here is not reported.
    SyncFolder(FolderOf(target_));
}

} // namespace optswitch
