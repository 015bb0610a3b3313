#include "platform/file_replacement.h"

#include "platform/file_sync.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace optswitch {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string Local8Bit(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

FileReplacement::FileReplacement(const std::string& path, Mode mode)
    : path_(path)
{
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            ThrowCreateError(path, EISDIR);
        // A file without any write permission is read-only for everybody, the superuser included,
        // as a read-only file is on the systems this tool's files come from.
        if ((existing.st_mode & 0222) == 0)
            ThrowCreateError(path, EACCES);
        if (::access(path.c_str(), W_OK) != 0)
            ThrowCreateError(path, errno);
    }

    file_ = std::make_unique<QSaveFile>(QFile::decodeName(QByteArray::fromStdString(path)));
    file_->setDirectWriteFallback(mode == Mode::InPlace);
    if (!file_->open(QIODevice::WriteOnly)) {
        const std::string reason = Local8Bit(file_->errorString());
        file_.reset();
        if (mode == Mode::Atomic && exists && ::access(FolderOf(path).c_str(), W_OK) != 0)
            throw NoRoomForTemporary("Cannot create a temporary file beside \"" + path + "\"");
        ThrowCreateError(path, reason);
    }
    if (exists && ::fchmod(file_->handle(), existing.st_mode & 07777) != 0) {
        const int error = errno;
        file_.reset();
        ThrowCreateError(path, error);
    }
    pending_.reserve(FlushThreshold * 2);
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::FlushPending()
{
    if (pending_.empty())
        return;
    const auto size = static_cast<qint64>(pending_.size());
    if (file_->write(pending_.data(), size) != size)
        ThrowWriteError();
    pending_.clear();
}

void FileReplacement::Commit()
{
    FlushPending();
    if (!file_->flush() || !SyncFile(file_->handle()))
        ThrowWriteError();
    if (!file_->commit()) {
        if (file_->error() == QFileDevice::WriteError || file_->error() == QFileDevice::ResourceError)
            ThrowWriteError();
        ThrowCreateError(path_, Local8Bit(file_->errorString()));
    }
    // The rename itself is made durable by syncing the folder; the new file is in place already,
    // so a failure here is not reported.
    SyncFolder(FolderOf(path_));
}

} // namespace optswitch
