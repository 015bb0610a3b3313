// SPDX-License-Identifier: MIT
#include "core/save/file_replacement.h"

#include "core/save/file_lock.h"
#include "core/save/rollback_journal.h"
#include "core/system/file_sync.h"
#include "core/system/extended_attributes.h"
#include "core/system/file_system.h"
#include "core/system/folder_search.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace optswitch {

namespace {

using files::FolderOf;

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

// Creates a marked temporary file with the prefix; -1 with errno set on failure.
int CreateTemporary(const std::string& prefix, std::string& name)
{
    RemoveLeftovers(prefix);
    name = prefix + "XXXXXX";
    const int descriptor = files::CreateUniqueFile(name);
    if (descriptor < 0)
        name.clear();
    else
        files::MarkInUse(descriptor);
    return descriptor;
}

} // namespace

FileReplacement::FileReplacement(const std::string& path)
    : path_(path)
    , target_(files::FollowLinks(path))
{
    // Past the file size limit the system would end the process in the middle of a save and leave
    // its temporary file behind; this way the write fails and the save is undone cleanly.
    files::KeepRunningPastFileSizeLimit();
    const files::FileFacts existing = files::Inspect(target_);
    if (existing.refusal != 0)
        ThrowCreateError(path_, existing.refusal);

    inPlace_ = existing.exists && existing.links > 1;
    const std::string besidePrefix = SideFilePrefix(target_, true);
    if (inPlace_) {
        // A file with several names is written in place; its side files go to the state folder,
        // named after the file, not one of its names, so that an open by any name finds the journal.
        try {
            sidePrefix_ = SideFilePrefix(target_, false);
            descriptor_ = CreateTemporary(sidePrefix_, temporary_);
        } catch (const std::exception&) {
        }
        if (descriptor_ < 0) {
            // No state folder: beside the file, where only an open by this name finds the journal.
            sidePrefix_ = besidePrefix;
            descriptor_ = CreateTemporary(sidePrefix_, temporary_);
            if (descriptor_ < 0)
                ThrowCreateError(path_, errno);
        }
    } else {
        descriptor_ = CreateTemporary(besidePrefix, temporary_);
        if (descriptor_ < 0) {
            const int error = errno;
            if (!existing.exists || !files::MeansFolderIsClosed(error))
                ThrowCreateError(path_, error);
            // The folder takes no new file: the file is written in place, its side files kept in the
            // user's state folder.
            inPlace_ = true;
            sidePrefix_ = SideFilePrefix(target_, false);
            descriptor_ = CreateTemporary(sidePrefix_, temporary_);
            if (descriptor_ < 0)
                ThrowCreateError(path_, errno);
        }
    }
    if (inPlace_) {
        // The file itself must take the new content: find out now, before anything is read.
        const int check = files::OpenForOverwrite(target_);
        if (check < 0) {
            const int error = errno;
            Discard();
            ThrowCreateError(path_, error);
        }
        files::CloseFile(check);
    } else if (!files::GiveOwnershipAndPermissions(descriptor_, existing)) {
        const int error = errno;
        Discard();
        ThrowCreateError(path_, error);
    } else if (existing.exists) {
        // The replacement keeps the old file's extended attributes and ACL; one it cannot take
        // fails the save before anything is written, rather than quietly lose the user's rights.
        std::string reason;
        if (!files::GiveExtendedAttributes(descriptor_, target_, reason)) {
            Discard();
            ThrowCreateError(path_, reason);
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
    if (files::DeferredSignals::Pending()) {
        // Asked to stop: the old file is untouched, so the save is undone rather than finished.
        errno = EINTR;
        FailWrite();
    }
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
    FlushPending();
    if (inPlace_) {
        CommitInPlace();
        return;
    }
    errno = 0;
    if (!SyncFile(descriptor_))
        FailWrite();
    const int closed = files::CloseFile(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    std::string reason;
    if (!files::PutInPlace(temporary_, target_, reason)) {
        Discard();
        ThrowCreateError(path_, reason);
    }
    temporary_.clear();
    // The rename is made durable by syncing the folder; the new file is in place already, so a
    // failure here is not reported.
    SyncFolder(FolderOf(target_));
}

void FileReplacement::CommitInPlace()
{
    // The side file holds the new content; it needs no sync, since the journal, not it, is what
    // a cut-off save is recovered from.
    const int closed = files::CloseFile(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    std::string reason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> from(files::OpenForReading(temporary_, reason), &std::fclose);
    if (!from) {
        Discard();
        ThrowOpenError(temporary_, reason);
    }
    const unsigned long long size = written_;
    WriteJournal(target_, sidePrefix_, path_);
    const int target = files::OpenForOverwrite(target_);
    if (target < 0) {
        const int error = errno;
        RemoveJournal(sidePrefix_);
        Discard();
        ThrowCreateError(path_, error);
    }
    // Once the room is there, overwriting cannot fail for want of space; where it is not, the old
    // bytes were never touched.
    errno = 0;
    if (!files::ReserveRoom(target, size)) {
        const int error = errno;
        files::CloseFile(target);
        RemoveJournal(sidePrefix_);
        Discard();
        ThrowWriteError(path_, error != 0 ? error : EIO);
    }
    bool ok = true;
    std::unique_ptr<char[]> buffer(new char[FlushThreshold * 4]);
    errno = 0;
    for (;;) {
        const std::size_t count = std::fread(buffer.get(), 1, FlushThreshold * 4, from.get());
        if (count > 0 && !files::WriteFully(target, buffer.get(), count)) {
            ok = false;
            break;
        }
        if (count < FlushThreshold * 4) {
            ok = !std::ferror(from.get());
            break;
        }
    }
    ok = ok && files::CutToLength(target, size) && SyncFile(target);
    const int error = errno != 0 ? errno : EIO;
    ok = files::CloseFile(target) == 0 && ok;
    from.reset();
    if (!ok) {
        // Put the old content back now; where even that fails, the journal stays for the next open.
        try {
            RollBack(target_, sidePrefix_, path_);
        } catch (const std::exception&) {
        }
        Discard();
        ThrowWriteError(path_, error);
    }
    RemoveJournal(sidePrefix_);
    Discard();
}

} // namespace optswitch
