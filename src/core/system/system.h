// SPDX-License-Identifier: MIT
#pragma once

#include "core/file_fingerprint.h"
#include "core/system/file_identity.h"
#include "core/system/file_lock_attempt.h"
#include "core/system/file_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace optswitch::files {

// The one door from the save to the operating system: every call a save, its journal, its lock and
// its recovery make on files and folders goes through here. Native() is the real system (the POSIX
// or the Windows implementation, whichever this program was built for); a test hands the save
// another System that records each call, fails any of them with any error, or stops dead at one
// of them as a killed process would.
//
// Calls that report a status are [[nodiscard]]: a failure that nobody looks at is how a save comes
// to report success for bytes that never reached the disk. Descriptors are C runtime descriptors;
// a failed call leaves its reason in errno unless it returns one.
class System {
public:
    virtual ~System() = default;

    // Reading and looking.
    [[nodiscard]] virtual std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size = nullptr) = 0;
    // Opens a name that is not a symlink, its identity taken from the open file (see
    // file_system.h). The default looks at the name, opens it and asks for its identity, in three
    // calls that a test system records and fails one by one.
    [[nodiscard]] virtual std::FILE* OpenFileItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size);
    virtual std::string FollowLinks(const std::string& path) = 0;
    virtual FileFacts Inspect(const std::string& path) = 0;
    virtual FileIdentity IdentityOf(const std::string& path) = 0;
    virtual FileFingerprint FingerprintOf(const std::string& path) = 0;
    virtual std::vector<std::string> EntryNames(const std::string& folder) = 0;

    // Writing a file.
    [[nodiscard]] virtual int CreateUniqueFile(std::string& nameTemplate) = 0;
    [[nodiscard]] virtual int OpenForOverwrite(const std::string& path) = 0;
    [[nodiscard]] virtual bool ReserveRoom(int descriptor, unsigned long long size) = 0;
    [[nodiscard]] virtual bool CutToLength(int descriptor, unsigned long long size) = 0;
    [[nodiscard]] virtual bool GiveOwnershipAndPermissions(int descriptor, const FileFacts& replaced) = 0;
    [[nodiscard]] virtual bool GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason) = 0;
    [[nodiscard]] virtual bool WriteFully(int descriptor, const char* data, std::size_t size) = 0;
    [[nodiscard]] virtual bool SyncFile(int descriptor) = 0;
    virtual void StartWriteBack(int descriptor, std::uint64_t offset, std::uint64_t length) = 0; // a hint: cannot fail
    virtual int CloseFile(int descriptor) = 0;                                                   // 0, or -1 with errno: a late write error shows here

    // Names in folders.
    [[nodiscard]] virtual bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason) = 0;
    // Swaps the files under the two names in one step, where the file system can: the file that
    // was under `target` then lies under `temporary`, for the caller to look at and remove.
    [[nodiscard]] virtual SwapResult SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason) = 0;
    virtual void RemoveFile(const std::string& path) = 0; // best effort: what is left is swept later
    [[nodiscard]] virtual bool SyncFolder(const std::string& folder) = 0;
    // The user's state folder, ending in its separator; created (and made durable) when `create`.
    virtual std::string StateFolder(bool create) = 0;

    // The save lock and the marks of temporary files in use.
    [[nodiscard]] virtual TryLockResult TryLock(std::FILE* file, const std::string& path) = 0;
    virtual void MarkInUse(int descriptor) = 0;
    virtual bool IsAbandoned(const std::string& path) = 0;

    // The real system.
    static System& Native();
};

} // namespace optswitch::files
