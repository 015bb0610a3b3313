// SPDX-License-Identifier: MIT
#include "core/system/extended_attributes.h"
#include "core/system/file_sync.h"
#include "core/system/folder_search.h"
#include "core/system/state_folder.h"
#include "core/system/system.h"

namespace optswitch::files {

namespace {

// The system this program runs on: each call goes to the POSIX or the Windows implementation
// that was built in.
class NativeSystem final : public System {
public:
    std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size) override
    {
        // The namespace qualifier is needed on every forward in this class, because an unqualified
        // call here would find this member itself and recurse.
        return files::OpenForReading(path, reason, size);
    }
    // This replaces the default below with the file-system function, which takes the identity from
    // the open file rather than asking again by name.
    std::FILE* OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size) override
    {
        return files::OpenFileItself(path, reason, isLink, identity, size);
    }
    // Each remaining member passes its arguments on unchanged and returns what the free function
    // returns, so the native system adds no checks or retries of its own.
    std::string FollowLinks(const std::string& path) override { return files::FollowLinks(path); }
    FileFacts Inspect(const std::string& path) override { return files::Inspect(path); }
    // Identity, fingerprint, entry names and the sync and write-back calls live in namespace
    // optswitch, not files, hence the other qualifier.
    FileIdentity IdentityOf(const std::string& path) override { return optswitch::IdentityOf(path); }
    FileFingerprint FingerprintOf(const std::string& path) override { return optswitch::FingerprintOf(path); }
    // Names come in the order the system lists them, without "." and "..", and an unreadable
    // folder gives an empty list.
    std::vector<std::string> EntryNames(const std::string& folder) override { return optswitch::EntryNames(folder); }

    int CreateUniqueFile(std::string& nameTemplate) override { return files::CreateUniqueFile(nameTemplate); }
    int OpenForOverwrite(const std::string& path) override { return files::OpenForOverwrite(path); }
    bool ReserveRoom(int descriptor, unsigned long long size) override { return files::ReserveRoom(descriptor, size); }
    bool CutToLength(int descriptor, unsigned long long size) override { return files::CutToLength(descriptor, size); }
    bool GiveOwnershipAndPermissions(int descriptor, const FileFacts& replaced) override
    {
        return files::GiveOwnershipAndPermissions(descriptor, replaced);
    }
    bool GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason) override
    {
        return files::GiveExtendedAttributes(descriptor, replaced, reason);
    }
    bool WriteFully(int descriptor, const char* data, std::size_t size) override { return files::WriteFully(descriptor, data, size); }
    bool SyncFile(int descriptor) override { return optswitch::SyncFile(descriptor); }
    void StartWriteBack(int descriptor, std::uint64_t offset, std::uint64_t length) override
    {
        optswitch::StartWriteBack(descriptor, offset, length);
    }
    int CloseFile(int descriptor) override { return files::CloseFile(descriptor); }

    bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason) override
    {
        return files::PutInPlace(temporary, target, reason);
    }
    SwapResult SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason) override
    {
        return files::SwapInPlace(temporary, target, reason);
    }
    void RemoveFile(const std::string& path) override { files::RemoveFile(path); }
    bool SyncFolder(const std::string& folder) override { return optswitch::SyncFolder(folder); }
    std::string StateFolder(bool create) override { return files::StateFolder(create); }

    TryLockResult TryLock(std::FILE* file, const std::string& path) override { return files::TryLock(file, path); }
    void MarkInUse(int descriptor) override { files::MarkInUse(descriptor); }
    bool IsAbandoned(const std::string& path) override { return files::IsAbandoned(path); }
};

} // namespace

// This default applies to any System that does not override it. It makes three separate virtual
// calls, so a recording test system sees, and can fail, each step.
std::FILE* System::OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size)
{
    // Any difference between the resolved path and the given one counts as a link. Nothing is then
    // opened, reason is left untouched and null is returned.
    isLink = FollowLinks(path) != path;
    if (isLink)
        return nullptr;
    std::FILE* file = OpenForReading(path, reason, &size);
    // Identity is asked for only after a successful open. On failure it keeps whatever the caller
    // passed, and reason carries the error.
    if (file)
        identity = IdentityOf(path);
    return file;
}

System& System::Native()
{
    // The function-local static is built on the first call, its initialization is thread-safe, and
    // the same object is returned to every caller.
    static NativeSystem system; // holds no state of its own
    return system;
}

} // namespace optswitch::files
