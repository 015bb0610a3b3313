#include "core/save/file_replacement.h"

#include "core/save/file_lock.h"
#include "core/system/file_sync.h"
#include "core/system/file_system.h"
#include "core/system/folder_search.h"

#include <cerrno>

namespace optswitch {

namespace {

using files::FolderOf;

// Temporary files are hidden and named after the file they replace: ".NAME.optswitch-XXXXXX".
std::string TemporaryPrefix(const std::string& target)
{
    const auto separator = target.find_last_of(files::PathSeparators);
    const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
    return FolderOf(target) + "." + name + ".optswitch-";
}

// A save that was killed between writing its temporary file and renaming it leaves that file
// behind; the next save of the same file removes it. A temporary file that a live save is still
// writing is marked in use by that save and stays.
void RemoveLeftovers(const std::string& prefix)
{
    const std::string folder = FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    for (const std::string& name : EntryNames(folder)) {
        if (name.size() == namePrefix.size() + 6 && name.compare(0, namePrefix.size(), namePrefix) == 0
            && files::IsAbandoned(folder + name))
            files::RemoveFile(folder + name);
    }
}

} // namespace

FileReplacement::FileReplacement(const std::string& path, Mode mode)
    : path_(path)
    , target_(files::FollowLinks(path))
{
    // Past the file size limit the system would end the process in the middle of a save and leave
    // its temporary file behind; this way the write fails and the save is undone cleanly.
    files::KeepRunningPastFileSizeLimit();
    const files::FileFacts existing = files::Inspect(target_);
    if (existing.refusal != 0)
        ThrowCreateError(path_, existing.refusal);

    if (mode == Mode::Atomic && existing.links > 1)
        throw WriteInPlaceInstead("\"" + path_ + "\" has more than one name");

    if (mode == Mode::InPlace) {
        descriptor_ = files::OpenForOverwrite(target_);
        if (descriptor_ < 0)
            ThrowCreateError(path_, errno);
    } else {
        const std::string prefix = TemporaryPrefix(target_);
        RemoveLeftovers(prefix);
        temporary_ = prefix + "XXXXXX";
        descriptor_ = files::CreateUniqueFile(temporary_);
        if (descriptor_ < 0) {
            const int error = errno;
            temporary_.clear();
            if (existing.exists && files::MeansFolderIsClosed(error))
                throw WriteInPlaceInstead("Cannot create a temporary file beside \"" + path_ + "\"");
            ThrowCreateError(path_, error);
        }
        files::MarkInUse(descriptor_);
        if (!files::GiveOwnershipAndPermissions(descriptor_, existing)) {
            const int error = errno;
            Discard();
            ThrowCreateError(path_, error);
        }
    }
    if (mode == Mode::Atomic)
        pending_.reserve(FlushThreshold);
}

FileReplacement::~FileReplacement()
{
    Discard();
}

void FileReplacement::Discard()
{
    if (descriptor_ >= 0)
        files::CloseFile(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        files::RemoveFile(temporary_);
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
    if (!files::WriteFully(descriptor_, pending_.data(), pending_.size()))
        FailWrite();
    Written(pending_.size());
    pending_.clear();
}

void FileReplacement::WriteThrough(std::string_view bytes)
{
    if (!files::WriteFully(descriptor_, bytes.data(), bytes.size()))
        FailWrite();
    Written(bytes.size());
}

void FileReplacement::Written(std::size_t count)
{
    // A large file goes to the disk while the rest of it is still being made, instead of all
    // at the sync.
    written_ += count;
    if (written_ - writeBackStarted_ >= WriteBackStep) {
        StartWriteBack(descriptor_, writeBackStarted_, written_ - writeBackStarted_);
        writeBackStarted_ = written_;
    }
}

void FileReplacement::Commit()
{
    if (descriptor_ < 0)
        ThrowWriteError(path_, EBADF);
    if (temporary_.empty()) {
        // In place: once the room is there, overwriting cannot fail for want of space.
        const auto size = static_cast<unsigned long long>(pending_.size());
        errno = 0;
        if (!files::ReserveRoom(descriptor_, size))
            FailWrite();
        FlushPending();
        if (!files::CutToLength(descriptor_, size))
            FailWrite();
    }
    FlushPending();
    errno = 0;
    if (!SyncFile(descriptor_))
        FailWrite();
    const int closed = files::CloseFile(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    if (!temporary_.empty()) {
        std::string reason;
        if (!files::PutInPlace(temporary_, target_, reason)) {
            Discard();
            ThrowCreateError(path_, reason);
        }
        temporary_.clear();
    }
    // The rename is made durable by syncing the folder; the new file is in place already, so a
    // failure here is not reported.
    SyncFolder(FolderOf(target_));
}

} // namespace optswitch
