// SPDX-License-Identifier: MIT
#include "core/save/file_replacement.h"
#include "core/paths.h"

#include "core/save/rollback_journal.h"
#include "core/system/file_system.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace optswitch {

namespace {

using files::FolderOf;

// A save that was killed between writing its temporary file and renaming it leaves that file
// behind; the next save of the same file removes it. A temporary file that a live save is still
// writing is marked in use by that save and stays.
void RemoveLeftovers(files::System& system, const std::string& prefix)
{
    const std::string folder = FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    for (const std::string& name : system.EntryNames(folder)) {
        if (name.size() == namePrefix.size() + 6 && name.compare(0, namePrefix.size(), namePrefix) == 0
            && system.IsAbandoned(folder + name))
            system.RemoveFile(folder + name);
    }
}

// Creates a marked temporary file with the prefix; -1 with errno set on failure.
int CreateTemporary(files::System& system, const std::string& prefix, std::string& name)
{
    RemoveLeftovers(system, prefix);
    name = prefix + "XXXXXX";
    const int descriptor = system.CreateUniqueFile(name);
    if (descriptor < 0)
        name.clear();
    else
        system.MarkInUse(descriptor);
    return descriptor;
}

} // namespace

FileReplacement::FileReplacement(const std::string& path, files::System& system)
    : system_(system)
    , path_(path)
    , target_(system.FollowLinks(path))
{
    // Past the file size limit the system would end the process in the middle of a save and leave
    // its temporary file behind; this way the write fails and the save is undone cleanly.
    files::KeepRunningPastFileSizeLimit();
    const files::FileFacts existing = system_.Inspect(target_);
    if (existing.refusal != 0)
        ThrowCreateError(path_, existing.refusal);

    inPlace_ = existing.exists && existing.links > 1;
    const std::string besidePrefix = SideFilePrefix(system_, target_, true);
    if (inPlace_) {
        // A file with several names is written in place; its side files go to the state folder,
        // named after the file, not one of its names, so that an open by any name finds the journal.
        // Where no state folder can be had, the save fails before anything is written: a journal
        // beside this name would be found only by an open through it, and an open through another
        // name would take a torn file as it is (and a later open through this one would undo
        // whatever was saved in between).
        sidePrefix_ = SideFilePrefix(system_, target_, false);
        descriptor_ = CreateTemporary(system_, sidePrefix_, temporary_);
        if (descriptor_ < 0)
            ThrowCreateError(FolderOf(sidePrefix_), errno);
    } else {
        descriptor_ = CreateTemporary(system_, besidePrefix, temporary_);
        if (descriptor_ < 0) {
            const int error = errno;
            if (!existing.exists || !files::MeansFolderIsClosed(error))
                ThrowCreateError(path_, error);
            // The folder takes no new file: the file is written in place, its side files kept in the
            // user's state folder.
            inPlace_ = true;
            sidePrefix_ = SideFilePrefix(system_, target_, false);
            descriptor_ = CreateTemporary(system_, sidePrefix_, temporary_);
            if (descriptor_ < 0)
                ThrowCreateError(path_, errno);
        }
    }
    if (inPlace_) {
        // The file itself must take the new content: find out now, before anything is read.
        const int check = system_.OpenForOverwrite(target_);
        if (check < 0) {
            const int error = errno;
            Discard();
            ThrowCreateError(path_, error);
        }
        system_.CloseFile(check);
    } else if (!system_.GiveOwnershipAndPermissions(descriptor_, existing)) {
        const int error = errno;
        Discard();
        ThrowCreateError(path_, error);
    } else if (existing.exists) {
        // The replacement keeps the old file's extended attributes and ACL; one it cannot take
        // fails the save before anything is written, rather than quietly lose the user's rights.
        std::string reason;
        if (!system_.GiveExtendedAttributes(descriptor_, target_, reason)) {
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
        system_.CloseFile(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        system_.RemoveFile(temporary_);
    temporary_.clear();
}

void FileReplacement::FailWrite()
{
    const int error = errno != 0 ? errno : EIO;
    // In place, the new content goes to a side file in the state folder: a full disk there is that
    // file's error, not the profile's.
    const std::string failed = inPlace_ && !temporary_.empty() ? temporary_ : path_;
    Discard();
    ThrowWriteError(failed, error);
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
    if (!system_.WriteFully(descriptor_, pending_.data(), pending_.size()))
        FailWrite();
    if (inPlace_)
        digest_.Add(pending_.data(), pending_.size());
    Written(pending_.size());
    pending_.clear();
}

void FileReplacement::WriteThrough(std::string_view bytes)
{
    if (!system_.WriteFully(descriptor_, bytes.data(), bytes.size()))
        FailWrite();
    if (inPlace_)
        digest_.Add(bytes.data(), bytes.size());
    Written(bytes.size());
}

void FileReplacement::Written(std::size_t count)
{
    // A large file goes to the disk while the rest of it is still being made, instead of all
    // at the sync.
    written_ += count;
    if (written_ - writeBackStarted_ >= WriteBackStep) {
        system_.StartWriteBack(descriptor_, writeBackStarted_, written_ - writeBackStarted_);
        writeBackStarted_ = written_;
    }
}

bool FileReplacement::Commit(const StillAsRead& unchanged)
{
    if (descriptor_ < 0)
        ThrowWriteError(path_, EBADF);
    FlushPending();
    if (inPlace_)
        return CommitInPlace(unchanged);
    errno = 0;
    if (!system_.SyncFile(descriptor_))
        FailWrite();
    const int closed = system_.CloseFile(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    // Asked before the last look, which is then followed by nothing but the swap or the rename.
    const FileIdentity mine = system_.IdentityOf(temporary_);
    if (unchanged && !unchanged(target_)) {
        Discard();
        return false;
    }
    if (!PutNewFileInPlace(unchanged, mine))
        return false;
    // The rename counts only once the folder is synced: a power loss before that may bring the old
    // file back. The new content is in place, but the save is not reported done when that fails.
    errno = 0;
    if (!system_.SyncFolder(FolderOf(target_)))
        ThrowWriteError(path_, errno != 0 ? errno : EIO);
    return true;
}

bool FileReplacement::PutNewFileInPlace(const StillAsRead& unchanged, const FileIdentity& mine)
{
    // Another program may put its own file under the name between the last look and the rename,
    // and a rename would then throw that file away unseen. Where the file system can, the names
    // are swapped instead, and the file that comes out is looked at: when it is not the one the
    // new content was made from, the names are swapped back and the save tries again.
    std::string reason;
    switch (system_.SwapInPlace(temporary_, target_, reason)) {
    case files::SwapResult::Swapped:
        if (unchanged && !unchanged(temporary_)) {
            SwapBack(mine);
            return false;
        }
        system_.RemoveFile(temporary_); // the old file
        temporary_.clear();
        return true;
    case files::SwapResult::Failed:
        Discard();
        ThrowCreateError(path_, reason);
    case files::SwapResult::Unsupported:
        break;
    }
    if (!system_.PutInPlace(temporary_, target_, reason)) {
        Discard();
        ThrowCreateError(path_, reason);
    }
    temporary_.clear();
    return true;
}

void FileReplacement::SwapBack(const FileIdentity& mine)
{
    std::string reason;
    const std::string other = temporary_;
    if (system_.SwapInPlace(temporary_, target_, reason) == files::SwapResult::Swapped && system_.IdentityOf(temporary_) == mine) {
        Discard(); // the new content, back under the temporary name
        return;
    }
    // The other program's file stays where it is now, not removed with this save's leftovers.
    temporary_.clear();
    ThrowCreateError(path_, "Another program put its own file under this name while it was being saved; that file was kept as \"" + other + "\"");
}

bool FileReplacement::CommitInPlace(const StillAsRead& unchanged)
{
    // The side file holds the new content; it needs no sync, since the journal, not it, is what
    // a cut-off save is recovered from.
    const int closed = system_.CloseFile(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        FailWrite();
    std::string reason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> from(system_.OpenForReading(temporary_, reason), &std::fclose);
    if (!from) {
        Discard();
        ThrowOpenError(temporary_, reason);
    }
    const unsigned long long size = written_;
    WriteJournal(system_, target_, sidePrefix_, path_, digest_, temporary_);
    const int target = system_.OpenForOverwrite(target_);
    if (target < 0) {
        const int error = errno;
        RemoveJournal(system_, sidePrefix_, target_, true);
        Discard();
        ThrowCreateError(path_, error);
    }
    // Checked after the journal's copy of the old content, which then holds what was read, and
    // after the open: a file another program renamed over this one before the open is not the
    // one the new content was made from, and is left as that program wrote it.
    if (unchanged && !unchanged(target_)) {
        system_.CloseFile(target);
        RemoveJournal(system_, sidePrefix_, target_, true);
        Discard();
        return false;
    }
    // Once the room is there, overwriting cannot fail for want of space; where it is not, the old
    // bytes were never touched.
    errno = 0;
    if (!system_.ReserveRoom(target, size)) {
        const int error = errno;
        system_.CloseFile(target);
        RemoveJournal(system_, sidePrefix_, target_, true);
        Discard();
        ThrowWriteError(path_, error != 0 ? error : EIO);
    }
    bool ok = true;
    std::unique_ptr<char[]> buffer(new char[FlushThreshold * 4]);
    errno = 0;
    for (;;) {
        const std::size_t count = std::fread(buffer.get(), 1, FlushThreshold * 4, from.get());
        if (count > 0 && !system_.WriteFully(target, buffer.get(), count)) {
            ok = false;
            break;
        }
        if (count < FlushThreshold * 4) {
            ok = !std::ferror(from.get());
            break;
        }
    }
    ok = ok && system_.CutToLength(target, size) && system_.SyncFile(target);
    const int error = errno != 0 ? errno : EIO;
    ok = system_.CloseFile(target) == 0 && ok;
    from.reset();
    if (!ok) {
        // Put the old content back now; where even that fails, the journal stays for the next open.
        try {
            RollBack(system_, target_, sidePrefix_, path_);
        } catch (const std::exception&) {
        }
        Discard();
        ThrowWriteError(path_, error);
    }
    RemoveJournal(system_, sidePrefix_, target_, true);
    Discard();
    return true;
}

} // namespace optswitch
