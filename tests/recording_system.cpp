// SPDX-License-Identifier: MIT
#include "recording_system.h"

#include "core/errors.h"

#include <cerrno>
#include <set>

using namespace optswitch;

// Only calls that return a status are listed, so a FailAt index that lands on any other call, such
// as Inspect or StartWriteBack, is recorded but does not fail.
bool RecordingSystem::CanFail(const std::string& name)
{
    static const std::set<std::string> failing {"OpenForReading", "CreateUniqueFile", "OpenForOverwrite", "ReserveRoom", "CutToLength",
        "GiveOwnershipAndPermissions", "GiveExtendedAttributes", "WriteFully", "SyncFile", "CloseFile", "PutInPlace", "SwapInPlace", "SyncFolder"};
    return failing.count(name) != 0;
}

// The index is the call's position in calls_ counting from 0, so CrashAt(3) stops the fourth
// recorded call. The call is recorded and before_ runs before any crash or failure, so the
// crashing call and a failing call both show in Calls().
bool RecordingSystem::Enter(const char* name, const std::string& path)
{
    const std::size_t index = calls_.size();
    calls_.push_back({name, path});
    // before_ sees the call already recorded, so an action keyed on an index can also read that
    // call's name and path.
    if (before_)
        before_(index, calls_.back());
    // Crashed calls are not recorded by the guarded wrappers, but read-only calls still are. Their
    // indexes move past crashAt_, so a crash happens at most once.
    if (index == crashAt_) {
        // The system closes a killed process's files, and with them lets go of its locks and marks.
        crashed_ = true;
        // Closing through real_ directly keeps these closes out of calls_.
        for (const auto& [descriptor, openedPath] : opened_)
            real_.CloseFile(descriptor);
        opened_.clear();
        throw SimulatedCrash {};
    }
    // Both the index and the name must match, so a failure aimed at a call that cannot fail passes
    // through.
    if (index == failAt_ && CanFail(name)) {
        errno = failError_;
        return true;
    }
    return false;
}

std::string RecordingSystem::PathOf(int descriptor) const
{
    const auto found = opened_.find(descriptor);
    // A descriptor not opened through this wrapper gets an empty path.
    return found == opened_.end() ? std::string() : found->second;
}

std::FILE* RecordingSystem::OpenForReading(const std::string& path, std::string& reason, unsigned long long* size)
{
    // On an injected failure, `size` is left untouched and the reason is the text for failError_.
    if (Enter("OpenForReading", path)) {
        reason = SystemReason(failError_);
        return nullptr;
    }
    return real_.OpenForReading(path, reason, size);
}

std::string RecordingSystem::FollowLinks(const std::string& path)
{
    Enter("FollowLinks", path);
    return real_.FollowLinks(path);
}

files::FileFacts RecordingSystem::Inspect(const std::string& path)
{
    Enter("Inspect", path);
    return real_.Inspect(path);
}

FileIdentity RecordingSystem::IdentityOf(const std::string& path)
{
    Enter("IdentityOf", path);
    return real_.IdentityOf(path);
}

FileFingerprint RecordingSystem::FingerprintOf(const std::string& path)
{
    Enter("FingerprintOf", path);
    return real_.FingerprintOf(path);
}

std::vector<std::string> RecordingSystem::EntryNames(const std::string& folder)
{
    Enter("EntryNames", folder);
    return real_.EntryNames(folder);
}

int RecordingSystem::CreateUniqueFile(std::string& nameTemplate)
{
    // After a crash, nothing is created and nothing is recorded, as in a stopped process.
    if (crashed_)
        return -1;
    if (Enter("CreateUniqueFile", nameTemplate))
        return -1;
    // The real call replaces the template with the created name, so the recorded path is corrected
    // to that name.
    const int descriptor = real_.CreateUniqueFile(nameTemplate);
    if (descriptor >= 0) {
        opened_[descriptor] = nameTemplate;
        calls_.back().path = nameTemplate;
    }
    return descriptor;
}

int RecordingSystem::OpenForOverwrite(const std::string& path)
{
    if (crashed_)
        return -1;
    if (Enter("OpenForOverwrite", path))
        return -1;
    const int descriptor = real_.OpenForOverwrite(path);
    if (descriptor >= 0)
        opened_[descriptor] = path;
    return descriptor;
}

bool RecordingSystem::ReserveRoom(int descriptor, unsigned long long size)
{
    // After a crash, these calls report success without touching the file, so the save goes on as
    // if they had worked.
    if (crashed_)
        return true;
    // When Enter reports a failure, && skips the real call and the result is false with errno
    // already set.
    return !Enter("ReserveRoom", PathOf(descriptor)) && real_.ReserveRoom(descriptor, size);
}

bool RecordingSystem::CutToLength(int descriptor, unsigned long long size)
{
    if (crashed_)
        return true;
    return !Enter("CutToLength", PathOf(descriptor)) && real_.CutToLength(descriptor, size);
}

bool RecordingSystem::GiveOwnershipAndPermissions(int descriptor, const files::FileFacts& replaced)
{
    if (crashed_)
        return true;
    return !Enter("GiveOwnershipAndPermissions", PathOf(descriptor)) && real_.GiveOwnershipAndPermissions(descriptor, replaced);
}

bool RecordingSystem::GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason)
{
    if (crashed_)
        return true;
    if (Enter("GiveExtendedAttributes", PathOf(descriptor))) {
        reason = SystemReason(failError_);
        return false;
    }
    return real_.GiveExtendedAttributes(descriptor, replaced, reason);
}

bool RecordingSystem::WriteFully(int descriptor, const char* data, std::size_t size)
{
    if (crashed_)
        return true;
    return !Enter("WriteFully", PathOf(descriptor)) && real_.WriteFully(descriptor, data, size);
}

bool RecordingSystem::SyncFile(int descriptor)
{
    if (crashed_)
        return true;
    return !Enter("SyncFile", PathOf(descriptor)) && real_.SyncFile(descriptor);
}

void RecordingSystem::StartWriteBack(int descriptor, std::uint64_t offset, std::uint64_t length)
{
    if (crashed_)
        return;
    // StartWriteBack cannot fail by injection; it is only recorded.
    Enter("StartWriteBack", PathOf(descriptor));
    real_.StartWriteBack(descriptor, offset, length);
}

int RecordingSystem::CloseFile(int descriptor)
{
    if (crashed_)
        return 0;                                             // closed when the process stopped; the number may belong to another file by now
    const bool fail = Enter("CloseFile", PathOf(descriptor)); // at the crash, Enter closes it with the rest
    // The descriptor is dropped before the real close, so a later file given the same number is
    // not shown with this path.
    opened_.erase(descriptor);
    // The real close runs even when a failure is injected, so the descriptor is still released.
    const int closed = real_.CloseFile(descriptor);
    if (fail) {
        // errno is set after the real close, so the injected error outlasts whatever the close
        // left there.
        errno = failError_;
        return -1;
    }
    return closed;
}

bool RecordingSystem::PutInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    if (crashed_)
        return true;
    // The call is recorded under the target, not the temporary name.
    if (Enter("PutInPlace", target)) {
        reason = SystemReason(failError_);
        return false;
    }
    return real_.PutInPlace(temporary, target, reason);
}

files::SwapResult RecordingSystem::SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    // After a crash, the wrapper claims a swap that did not happen, so nothing on disk moves.
    if (crashed_)
        return files::SwapResult::Swapped;
    if (Enter("SwapInPlace", target)) {
        reason = SystemReason(failError_);
        return files::SwapResult::Failed;
    }
    return real_.SwapInPlace(temporary, target, reason);
}

void RecordingSystem::RemoveFile(const std::string& path)
{
    if (crashed_)
        return;
    Enter("RemoveFile", path);
    real_.RemoveFile(path);
}

bool RecordingSystem::SyncFolder(const std::string& folder)
{
    if (crashed_)
        return true;
    return !Enter("SyncFolder", folder) && real_.SyncFolder(folder);
}

std::string RecordingSystem::StateFolder(bool create)
{
    // StateFolder has no path, so it is recorded with an empty one.
    Enter("StateFolder", {});
    return real_.StateFolder(create);
}

files::TryLockResult RecordingSystem::TryLock(std::FILE* file, const std::string& path)
{
    // TryLock and IsAbandoned still run after a crash; they do not change the profile's files.
    Enter("TryLock", path);
    return real_.TryLock(file, path);
}

void RecordingSystem::MarkInUse(int descriptor)
{
    if (crashed_)
        return;
    Enter("MarkInUse", PathOf(descriptor));
    real_.MarkInUse(descriptor);
}

bool RecordingSystem::IsAbandoned(const std::string& path)
{
    Enter("IsAbandoned", path);
    return real_.IsAbandoned(path);
}
