// SPDX-License-Identifier: MIT
#pragma once

#include "core/system/system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A disk in memory behind the system interface, that knows what a power loss may take back.
//
// It holds files and folders as numbered nodes (so a file keeps its identity under every name, and
// hard links are two entries naming one node) and two states of each: what the program sees now,
// and what is durable on the disk:
//  - a file's bytes become durable with SyncFile; until then a power loss may leave the durable
//    bytes, the bytes as they are now, or (for the file written last) a torn mix of the two or
//    garbage of the present size;
//  - a folder's entries change by creates, renames and removals, each one step; they become
//    durable when that folder is synced (SyncFolder), not when the file is. Until then a power loss
//    keeps any first part of the folder's steps, in their order, as a journalling file system
//    does; a folder whose own entry is lost takes everything in it along.
// CrashStates lists the disks a power loss at this moment may leave: for each file that has bytes
// not yet durable, its durable or its present bytes (and the torn variants for the file written
// last), for each folder with steps not yet durable, every first part of its steps, in every
// combination; states that come out alike are listed once.
//
// Everything else is kept simple: one device, no symlinks, no permissions, every lock granted,
// every temporary file that no open descriptor holds is abandoned. Paths are taken apart at "/"
// and "\", and a drive letter is ignored, so every spelling of a path that the program makes on
// either system names the same node. The state folder is made durable with its parents, as
// System::StateFolder promises, unless the disk is told it has none (NoStateFolder).
//
// The disk also counts room: with a capacity set, writes past it fail with ENOSPC after writing
// what fits, and ReserveRoom fails before writing anything.
class PowerLossDisk final : public optswitch::files::System {
public:
    struct Step {
        std::string name; // the call
        std::string path; // the file or folder it acted on
        std::size_t node = 0;
    };

    PowerLossDisk();

    // Called after each call that changed something, so that a test can keep the disk as it is
    // at every step of a save.
    std::function<void()> onStep;

    // Setting up, durable at once.
    void MakeFolder(const std::string& path);
    void PutFile(const std::string& path, const std::string& bytes);
    void Link(const std::string& existing, const std::string& name);
    void NoStateFolder() { stateHome_.clear(); }
    void SetStateHome(const std::string& folder) { stateHome_ = folder; }
    // The disk comes back under another device number (a removable disk, a loop device).
    void SetDeviceNumber(unsigned long long device) { device_ = device; }
    // Makes the state folder as the native system must, but without syncing its parents: what a
    // system that broke StateFolder's promise would leave.
    void StateFolderNotDurable() { stateFolderDurable_ = false; }
    void SetCapacity(unsigned long long bytes) { capacity_ = bytes; }
    // What the Windows implementation gets from NTFS: a rename to a new name is taken as written
    // through (MOVEFILE_WRITE_THROUGH: the volume's log, and with it every step before, on the disk
    // when it returns; the documentation promises that only for a move done as a copy and a delete,
    // so this is the kind reading); a replacement of an existing file (ReplaceFileW), a removal and
    // a new folder are not durable until SyncFolder flushes the folder's handle, which makes that
    // folder's steps durable (taken narrowly: NTFS writes its whole log up to them). A replacement
    // is ReplaceFileW's steps: the old file to a backup name, the new one in, the backup removed;
    // an open that finds the first step alone finishes it, as the Windows implementation does.
    void WindowsSemantics()
    {
        windows_ = true;
        stateFolderDurable_ = false;
    }
    // Makes the `nth` (from 0) call named `call` ("SyncFile" or "SyncFolder") fail with EIO, having
    // made nothing durable.
    void FailSync(const std::string& call, std::size_t nth)
    {
        failingCall_ = call;
        failingNth_ = nth;
    }

    // Looking.
    bool Exists(const std::string& path);
    std::string Bytes(const std::string& path);                         // empty when there is no file
    std::vector<std::string> FileNamesUnder(const std::string& folder); // every file, recursively, by path
    const std::vector<Step>& Steps() const { return steps_; }
    std::size_t WritesTo(const std::string& path) const; // WriteFully calls on the file's node so far

    // The disks a power loss now may leave, each with nothing open and everything durable.
    std::vector<PowerLossDisk> CrashStates() const;
    // Whether everything is durable: a power loss now changes nothing.
    bool AllDurable() const;

    // The system interface.
    std::FILE* OpenForReading(const std::string& path, std::string& reason, unsigned long long* size) override;
    std::string FollowLinks(const std::string& path) override { return path; }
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
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    // One step in a folder: `name` comes to name `node` (None: the name goes away); a rename is one
    // step that also takes away `alsoRemoved`; a swap is one step that also makes `swappedName`
    // name `swappedNode`.
    struct EntryStep {
        EntryStep(std::string name_, std::size_t node_, std::string alsoRemoved_ = {}, std::string swappedName_ = {}, std::size_t swappedNode_ = None)
            : name(std::move(name_))
            , node(node_)
            , alsoRemoved(std::move(alsoRemoved_))
            , swappedName(std::move(swappedName_))
            , swappedNode(swappedNode_)
        {
        }
        std::string name;
        std::size_t node = None;
        std::string alsoRemoved;
        std::string swappedName;
        std::size_t swappedNode = None;
    };
    struct Node {
        bool folder = false;
        std::string bytes;
        std::string durableBytes;
        std::map<std::string, std::size_t> entries;
        std::map<std::string, std::size_t> durableEntries;
        std::vector<EntryStep> pending; // steps since the last sync, in order
        std::size_t writes = 0;
        long long writeTime = 0;
    };
    struct Open {
        std::size_t node = 0;
        std::string path;
        std::size_t offset = 0;
    };

    std::vector<std::string> Parts(const std::string& path) const;
    std::size_t Find(const std::string& path) const;       // None when missing
    std::size_t FolderNode(const std::string& path) const; // the folder holding the last part, or None
    std::string LastPart(const std::string& path) const;
    std::size_t NewNode(bool folder);
    void AddEntry(std::size_t folder, const std::string& name, std::size_t node, bool durable);
    void Record(const char* name, const std::string& path, std::size_t node = 0);
    void Changed() const;
    bool SyncFails(const char* call); // counts the call; true (errno set) when it is to fail
    void MoveWrittenThrough(std::size_t from, const std::string& fromName, std::size_t to, const std::string& toName);
    void FinishHalfReplacement(const std::string& path);
    unsigned long long Used() const;
    bool Grow(Node& node, std::size_t size); // false with ENOSPC when there is no room
    std::size_t Links(std::size_t node) const;
    PowerLossDisk Settled(const std::vector<std::string>& bytes, const std::vector<std::size_t>& kept) const;

    std::vector<Node> nodes_;
    std::map<int, Open> open_;
    int nextDescriptor_ = 1000;
    unsigned long long nextName_ = 0;
    long long clock_ = 1;
    std::size_t lastWritten_ = None;
    std::string stateHome_ = "/home/state/";
    unsigned long long device_ = 1;
    bool stateFolderDurable_ = true;
    bool windows_ = false;
    unsigned long long capacity_ = static_cast<unsigned long long>(-1);
    std::vector<Step> steps_;
    std::string failingCall_;
    std::size_t failingNth_ = 0;
    std::map<std::string, std::size_t> callCounts_;
    std::list<std::string> readBuffers_; // what each stream opened for reading reads from
};
