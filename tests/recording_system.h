// SPDX-License-Identifier: MIT
#pragma once

#include "core/system/system.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The system a save runs on in the fault tests: the real one underneath, with every call
// recorded, any call made to fail with any error, or the process made to stop dead at one call.
//
// A stop dead (CrashAt) throws SimulatedCrash from that call, and from then on every call that
// would change a file or a folder does nothing, as in a process that was killed there: what the
// save's clean-up would undo stays as it was. Descriptors are still closed, as the system closes
// a killed process's files.
struct SimulatedCrash {}; // not a std::exception: no handler of the save may catch it

class RecordingSystem final : public optswitch::files::System {
public:
    struct Call {
        std::string name;
        std::string path; // the file or folder it acted on; for a descriptor, the path it was opened with
    };

    void FailAt(std::size_t index, int error)
    {
        failAt_ = index;
        failError_ = error;
    }
    void CrashAt(std::size_t index) { crashAt_ = index; }
    // Runs `action` as each call begins, before the real call: another program at work meanwhile.
    void BeforeEachCall(std::function<void(std::size_t index, const Call& call)> action) { before_ = std::move(action); }
    const std::vector<Call>& Calls() const { return calls_; }
    bool Crashed() const { return crashed_; }
    // Whether the call at `index` reports a status that a failure can be injected into.
    static bool CanFail(const std::string& name);

    std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size) override;
    std::string FollowLinks(const std::string& path) override;
    optswitch::files::FileFacts Inspect(const std::string& path) override;
    optswitch::FileIdentity IdentityOf(const std::string& path) override;
    optswitch::FileFingerprint FingerprintOf(const std::string& path) override;
    std::vector<std::string> EntryNames(const std::string& folder) override;
    int CreateUniqueFile(std::string& nameTemplate) override;
    int OpenForOverwrite(const std::string& path) override;
    bool ReserveRoom(int descriptor, unsigned long long size) override;
    bool CutToLength(int descriptor, unsigned long long size) override;
    bool GiveOwnershipAndPermissions(int descriptor, const optswitch::files::FileFacts& replaced) override;
    bool GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason) override;
    bool WriteFully(int descriptor, const char* data, std::size_t size) override;
    bool SyncFile(int descriptor) override;
    void StartWriteBack(int descriptor, std::uint64_t offset, std::uint64_t length) override;
    int CloseFile(int descriptor) override;
    bool PutInPlace(const std::string& temporary, const std::string& target, std::string& reason) override;
    optswitch::files::SwapResult SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason) override;
    void RemoveFile(const std::string& path) override;
    bool SyncFolder(const std::string& folder) override;
    std::string StateFolder(bool create) override;
    optswitch::files::TryLockResult TryLock(std::FILE* file, const std::string& path) override;
    void MarkInUse(int descriptor) override;
    bool IsAbandoned(const std::string& path) override;

private:
    // Records the call; true when it is to fail (errno is then set). Throws at the crash.
    bool Enter(const char* name, const std::string& path);
    std::string PathOf(int descriptor) const;

    optswitch::files::System& real_ = optswitch::files::System::Native();
    std::vector<Call> calls_;
    std::map<int, std::string> opened_;
    std::size_t failAt_ = static_cast<std::size_t>(-1);
    int failError_ = 0;
    std::size_t crashAt_ = static_cast<std::size_t>(-1);
    bool crashed_ = false;
    std::function<void(std::size_t, const Call&)> before_;
};
