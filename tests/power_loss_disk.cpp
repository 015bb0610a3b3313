// SPDX-License-Identifier: MIT
#include "power_loss_disk.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <set>

using namespace optswitch;

namespace {

// Replays one entry step on a folder's name map. First the name it also took away is erased, then
// the name points at `node`, or goes when `node` is `none`. E.g. {"f", 7, "f.tmp"} leaves "f"
// naming node 7 and no "f.tmp".
void ApplyStep(std::map<std::string, std::size_t>& entries, const std::string& name, std::size_t node, const std::string& alsoRemoved,
    std::size_t none)
{
    if (!alsoRemoved.empty())
        entries.erase(alsoRemoved);
    if (node == none)
        entries.erase(name);
    else
        entries[name] = node;
}

// Bytes that are neither the old nor the new: what a disk may hold where a write was cut off.
char Garbage(std::size_t position)
{
    // The byte changes with the position, so torn bytes do not repeat one value. The product wraps
    // in size_t and the cast keeps only its low eight bits.
    return static_cast<char>(0xA5 ^ (position * 31));
}

} // namespace

PowerLossDisk::PowerLossDisk()
{
    // Node 0 is the root folder, and Find, FolderNode, MakeFolder and StateFolder start their
    // walks there.
    NewNode(true); // the root
}

// Splits at both '/' and '\\'. Empty names and "." are dropped, ".." takes back the previous name
// but never goes above the root, and a leading drive such as "C:" is skipped. E.g.
// "C:\\a\\.\\b\\..\\c/" gives {"a", "c"}.
std::vector<std::string> PowerLossDisk::Parts(const std::string& path) const
{
    std::vector<std::string> parts;
    std::string part;
    const auto end = [&] {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != "." && !(parts.empty() && part.size() == 2 && part[1] == ':'))
            parts.push_back(part);
        part.clear();
    };
    for (const char c : path) {
        if (c == '/' || c == '\\')
            end();
        else
            part += c;
    }
    // The last name has no separator after it, so it is ended here.
    end();
    return parts;
}

// An empty path or "/" has no names and resolves to the root. A missing name, or a file where a
// folder is needed, gives None.
std::size_t PowerLossDisk::Find(const std::string& path) const
{
    std::size_t node = 0;
    for (const std::string& part : Parts(path)) {
        if (!nodes_[node].folder)
            return None;
        const auto found = nodes_[node].entries.find(part);
        if (found == nodes_[node].entries.end())
            return None;
        node = found->second;
    }
    return node;
}

// Walks every name but the last, and each of them must be a folder. The root itself has no names
// and so no parent: None.
std::size_t PowerLossDisk::FolderNode(const std::string& path) const
{
    std::vector<std::string> parts = Parts(path);
    if (parts.empty())
        return None;
    std::size_t node = 0;
    parts.pop_back();
    for (const std::string& part : parts) {
        const auto found = nodes_[node].entries.find(part);
        if (found == nodes_[node].entries.end() || !nodes_[found->second].folder)
            return None;
        node = found->second;
    }
    return node;
}

std::string PowerLossDisk::LastPart(const std::string& path) const
{
    const std::vector<std::string> parts = Parts(path);
    return parts.empty() ? std::string() : parts.back();
}

// Nodes are never removed, so an index stays valid for the disk's life. A file whose names are all
// gone just has no links left.
std::size_t PowerLossDisk::NewNode(bool folder)
{
    nodes_.push_back({});
    nodes_.back().folder = folder;
    return nodes_.size() - 1;
}

// A durable entry is in every crash state. Any other entry is visible now but is queued as a
// pending step that a crash may keep or lose.
void PowerLossDisk::AddEntry(std::size_t folder, const std::string& name, std::size_t node, bool durable)
{
    nodes_[folder].entries[name] = node;
    if (durable)
        nodes_[folder].durableEntries[name] = node;
    else
        nodes_[folder].pending.push_back({name, node, {}});
}

void PowerLossDisk::Record(const char* name, const std::string& path, std::size_t node)
{
    steps_.push_back({name, path, node});
}

// Lets a test act after each change, for example by listing the crash states at that moment.
void PowerLossDisk::Changed() const
{
    if (onStep)
        onStep();
}

// Counts every call under its name and fails only the failingNth_ call (counting from 0) of
// failingCall_. errno is set to EIO, as for a failed flush.
bool PowerLossDisk::SyncFails(const char* call)
{
    if (callCounts_[call]++ != failingNth_ || failingCall_ != call)
        return false;
    errno = EIO;
    return true;
}

// Counts every entry in every folder that names the node. Open descriptors are not counted.
std::size_t PowerLossDisk::Links(std::size_t node) const
{
    std::size_t links = 0;
    for (const Node& folder : nodes_)
        for (const auto& [name, entry] : folder.entries)
            links += entry == node ? 1 : 0;
    return links;
}

// A file takes space while it is linked or open, at the larger of its current and durable sizes,
// since both may be on the disk until a sync. Folders take none.
unsigned long long PowerLossDisk::Used() const
{
    std::set<std::size_t> held;
    for (const auto& [descriptor, open] : open_)
        held.insert(open.node);
    unsigned long long used = 0;
    for (std::size_t node = 0; node < nodes_.size(); ++node)
        if (!nodes_[node].folder && (held.count(node) != 0 || Links(node) != 0))
            used += std::max(nodes_[node].bytes.size(), nodes_[node].durableBytes.size());
    return used;
}

// Only growth beyond the present size is checked. A capacity_ of the largest value means no limit.
// On failure errno is ENOSPC and the node is left unchanged; new bytes are zeros.
bool PowerLossDisk::Grow(Node& node, std::size_t size)
{
    if (size <= node.bytes.size())
        return true;
    if (capacity_ != static_cast<unsigned long long>(-1) && Used() + (size - node.bytes.size()) > capacity_) {
        errno = ENOSPC;
        return false;
    }
    node.bytes.resize(size, '\0');
    return true;
}

void PowerLossDisk::MakeFolder(const std::string& path)
{
    // Missing levels are made as durable folders, so set-up needs no sync.
    std::size_t node = 0;
    for (const std::string& part : Parts(path)) {
        const auto found = nodes_[node].entries.find(part);
        if (found != nodes_[node].entries.end()) {
            node = found->second;
            continue;
        }
        const std::size_t made = NewNode(true);
        AddEntry(node, part, made, true);
        node = made;
    }
}

void PowerLossDisk::PutFile(const std::string& path, const std::string& bytes)
{
    // Takes everything up to and including the last separator. With no separator, npos + 1 wraps
    // to 0, which gives "", the root.
    MakeFolder(path.substr(0, path.find_last_of("/\\") + 1));
    std::size_t node = Find(path);
    if (node == None) {
        node = NewNode(false);
        AddEntry(FolderNode(path), LastPart(path), node, true);
    }
    // Set-up bytes are durable at once, so the file adds no crash choices.
    nodes_[node].bytes = nodes_[node].durableBytes = bytes;
    // clock_ is a counter, not real time: each write takes the next value, so a fingerprint
    // changes with every write.
    nodes_[node].writeTime = ++clock_;
}

void PowerLossDisk::Link(const std::string& existing, const std::string& name)
{
    // A second durable name for the same node; Links then counts both names.
    AddEntry(FolderNode(name), LastPart(name), Find(existing), true);
}

bool PowerLossDisk::Exists(const std::string& path)
{
    return Find(path) != None;
}

std::string PowerLossDisk::Bytes(const std::string& path)
{
    const std::size_t node = Find(path);
    return node == None ? std::string() : nodes_[node].bytes;
}

std::vector<std::string> PowerLossDisk::FileNamesUnder(const std::string& folder)
{
    std::vector<std::string> names;
    const std::size_t start = Find(folder);
    if (start == None)
        return names;
    // A depth-first walk over an explicit stack that collects file paths only, built from `folder`
    // plus "/name" for each level.
    std::vector<std::pair<std::string, std::size_t>> todo {{folder, start}};
    while (!todo.empty()) {
        const auto [path, node] = todo.back();
        todo.pop_back();
        for (const auto& [name, entry] : nodes_[node].entries) {
            if (nodes_[entry].folder)
                todo.push_back({path + "/" + name, entry});
            else
                names.push_back(path + "/" + name);
        }
    }
    return names;
}

std::size_t PowerLossDisk::WritesTo(const std::string& path) const
{
    const std::size_t node = Find(path);
    // Counts the WriteFully calls on the node; Settled sets the count back to zero.
    return node == None ? 0 : nodes_[node].writes;
}

// The disk as power would leave it. Open descriptors, read buffers, recorded steps and the planned
// failure are all dropped. Each file takes `bytes[index]`, and each folder keeps its durable
// entries plus the first `kept[index]` pending steps, which then become durable.
PowerLossDisk PowerLossDisk::Settled(const std::vector<std::string>& bytes, const std::vector<std::size_t>& kept) const
{
    PowerLossDisk disk = *this;
    disk.onStep = nullptr;
    disk.open_.clear();
    disk.readBuffers_.clear();
    disk.steps_.clear();
    disk.lastWritten_ = None;
    disk.failingCall_.clear();
    disk.callCounts_.clear();
    for (std::size_t index = 0; index < disk.nodes_.size(); ++index) {
        Node& node = disk.nodes_[index];
        node.writes = 0;
        if (!node.folder) {
            node.bytes = node.durableBytes = bytes[index];
            continue;
        }
        std::map<std::string, std::size_t> entries = node.durableEntries;
        // Only a leading run of steps can survive, because a folder's log keeps its order: step 2
        // is never kept without step 1.
        for (std::size_t step = 0; step < kept[index]; ++step) {
            const EntryStep& kept = node.pending[step];
            ApplyStep(entries, kept.name, kept.node, kept.alsoRemoved, None);
            // A swap step carries a second name, and it stays or goes together with the step.
            if (!kept.swappedName.empty())
                ApplyStep(entries, kept.swappedName, kept.swappedNode, {}, None);
        }
        node.entries = node.durableEntries = entries;
        node.pending.clear();
    }
    return disk;
}

// Lists every distinct disk that a power loss now could leave. A file may hold its durable or its
// current bytes, and the file written last may also hold two torn versions. A folder may keep any
// leading run of its pending steps. Every combination is settled and repeats are dropped.
std::vector<PowerLossDisk> PowerLossDisk::CrashStates() const
{
    // The choices: for each file, the bytes it may hold; for each folder, how many of its steps stay.
    std::vector<std::vector<std::string>> fileChoices(nodes_.size());
    std::vector<std::size_t> stepCounts(nodes_.size(), 0);
    for (std::size_t index = 0; index < nodes_.size(); ++index) {
        const Node& node = nodes_[index];
        if (node.folder) {
            stepCounts[index] = node.pending.size();
            continue;
        }
        fileChoices[index].push_back(node.durableBytes);
        if (node.bytes == node.durableBytes)
            continue;
        fileChoices[index].push_back(node.bytes);
        // Only the file written last can be caught in the middle of a write; other unsynced files
        // are wholly old or wholly new.
        if (index != lastWritten_)
            continue;
        // The file being written: its first half written and the rest not yet, or garbage where
        // it changed, each at its present length.
        std::string half = node.bytes, garbage = node.bytes;
        // E.g. durable "abcd" and current "abXYef": the half copy is "abX" followed by 'd' and two
        // zeros, and the garbage copy keeps "ab" with garbage at positions 2 to 5.
        for (std::size_t at = 0; at < node.bytes.size(); ++at) {
            const bool changed = at >= node.durableBytes.size() || node.durableBytes[at] != node.bytes[at];
            if (at >= node.bytes.size() / 2)
                half[at] = at < node.durableBytes.size() ? node.durableBytes[at] : '\0';
            if (changed)
                garbage[at] = Garbage(at);
        }
        // A torn copy equal to a choice already listed is not added twice. This happens, for
        // example, when only the second half changed and the length stayed the same.
        for (const std::string& torn : {half, garbage})
            if (std::find(fileChoices[index].begin(), fileChoices[index].end(), torn) == fileChoices[index].end())
                fileChoices[index].push_back(torn);
    }

    std::vector<PowerLossDisk> states;
    std::set<std::string> seen;
    std::vector<std::size_t> fileChoice(nodes_.size(), 0), kept(nodes_.size(), 0);
    std::vector<std::string> bytes(nodes_.size());
    // Runs through the combinations like an odometer. Each node is one digit, the first digit that
    // does not overflow stops the carry, and a carry past the last node ends the loop.
    for (;;) {
        for (std::size_t index = 0; index < nodes_.size(); ++index)
            if (!nodes_[index].folder)
                bytes[index] = fileChoices[index][fileChoice[index]];
        PowerLossDisk state = Settled(bytes, kept);
        // Two states are alike when every name reaches the same file with the same bytes.
        std::string key;
        // The key lists each name path with its node index and, for a file, its bytes. '\1' and
        // '\2' separate the fields.
        std::vector<std::pair<std::string, std::size_t>> todo {{"", 0}};
        while (!todo.empty()) {
            const auto [path, node] = todo.back();
            todo.pop_back();
            for (const auto& [name, entry] : state.nodes_[node].entries) {
                key += path + "/" + name + '\1' + std::to_string(entry) + '\1';
                if (state.nodes_[entry].folder)
                    todo.push_back({path + "/" + name, entry});
                else
                    key += state.nodes_[entry].bytes + '\2';
            }
        }
        // Only the first disk with each key is kept.
        if (seen.insert(key).second)
            states.push_back(std::move(state));
        // The next combination.
        std::size_t index = 0;
        for (; index < nodes_.size(); ++index) {
            if (nodes_[index].folder) {
                // A folder's digit runs from 0 to stepCounts inclusive, since keeping no step and
                // keeping every step are both possible.
                if (++kept[index] <= stepCounts[index])
                    break;
                kept[index] = 0;
            } else {
                if (++fileChoice[index] < fileChoices[index].size())
                    break;
                fileChoice[index] = 0;
            }
        }
        if (index == nodes_.size())
            break;
    }
    return states;
}

bool PowerLossDisk::AllDurable() const
{
    // True when every crash leaves the same names and bytes. This holds when all is synced, or
    // when what is pending settles alike.
    return CrashStates().size() == 1;
}

std::FILE* PowerLossDisk::OpenForReading(const std::string& path, std::string& reason, unsigned long long* size)
{
    Record("OpenForReading", path);
    // As the real open does on Windows, a replacement that a crash left half done is completed
    // first.
    if (windows_)
        FinishHalfReplacement(path);
    const std::size_t node = Find(path);
    if (node == None || nodes_[node].folder) {
        // The reason and errno copy what the system would give.
        reason = node == None ? SystemReason(ENOENT) : "Is a directory";
        errno = node == None ? ENOENT : EISDIR;
        return nullptr;
    }
    if (size)
        *size = nodes_[node].bytes.size();
#ifdef _WIN32
    // Windows has no fmemopen, so the bytes go to a temporary file, which is then rewound.
    std::FILE* file = std::tmpfile();
    if (file) {
        std::fwrite(nodes_[node].bytes.data(), 1, nodes_[node].bytes.size(), file);
        std::rewind(file);
    }
#else
    // A stream that reads from a copy of the bytes as they are at the open; the copy lives as long
    // as the disk.
    readBuffers_.push_back(nodes_[node].bytes);
    std::string& buffer = readBuffers_.back();
    // A zero size may be refused, so an empty file gets a stream over a fresh one-byte buffer
    // instead.
    std::FILE* file = buffer.empty() ? fmemopen(nullptr, 1, "r") : fmemopen(buffer.data(), buffer.size(), "r");
#endif
    if (!file)
        reason = SystemReason(errno);
    return file;
}

files::FileFacts PowerLossDisk::Inspect(const std::string& path)
{
    Record("Inspect", path);
    files::FileFacts facts;
    const std::size_t node = Find(path);
    // An absent path gives the default facts, with exists false.
    if (node == None)
        return facts;
    facts.exists = true;
    facts.isFolder = nodes_[node].folder;
    // Everything on this disk is the running user's, readable and writable by that user alone, as a
    // state folder and its journals are; a journal planted by someone else is a real-file test.
    facts.owner = files::CurrentUser();
    facts.permissions = nodes_[node].folder ? 0700 : 0600;
    // Counts names, so a file given a second name by Link reports 2.
    facts.links = static_cast<unsigned long>(Links(node));
    return facts;
}

FileIdentity PowerLossDisk::IdentityOf(const std::string& path)
{
    Record("IdentityOf", path);
    const std::size_t node = Find(path);
    if (node == None)
        return {};
    // The node index serves as the file's identity. A rename keeps it; a replacement by another
    // file changes it.
    return {true, device_, node};
}

FileFingerprint PowerLossDisk::FingerprintOf(const std::string& path)
{
    Record("FingerprintOf", path);
    const std::size_t node = Find(path);
    if (node == None)
        return {};
    FileFingerprint fingerprint;
    fingerprint.exists = true;
    fingerprint.size = nodes_[node].bytes.size();
    // The write and change times share one counter value, so any write moves both of them.
    fingerprint.writeTime = fingerprint.changeTime = nodes_[node].writeTime;
    fingerprint.identity = node;
    fingerprint.device = 1;
    return fingerprint;
}

std::vector<std::string> PowerLossDisk::EntryNames(const std::string& folder)
{
    Record("EntryNames", folder);
    std::vector<std::string> names;
    const std::size_t node = Find(folder);
    if (node != None && nodes_[node].folder)
        for (const auto& [name, entry] : nodes_[node].entries)
            names.push_back(name);
    return names;
}

// The last six characters are replaced by the counter, padded on the left with 'u': the value 7
// gives "uuuuu7". The new name stays pending until its folder is synced. Fails with ENOENT when
// the folder is missing or the template is shorter than six.
int PowerLossDisk::CreateUniqueFile(std::string& nameTemplate)
{
    const std::size_t folder = FolderNode(nameTemplate);
    if (folder == None || nameTemplate.size() < 6) {
        Record("CreateUniqueFile", nameTemplate);
        errno = ENOENT;
        return -1;
    }
    std::string unique = std::to_string(++nextName_);
    unique.insert(0, 6 - std::min<std::size_t>(6, unique.size()), 'u');
    nameTemplate.replace(nameTemplate.size() - 6, 6, unique.substr(unique.size() - 6));
    const std::size_t node = NewNode(false);
    AddEntry(folder, LastPart(nameTemplate), node, false);
    nodes_[node].writeTime = ++clock_;
    Record("CreateUniqueFile", nameTemplate, node);
    const int descriptor = nextDescriptor_++;
    open_[descriptor] = {node, nameTemplate, 0};
    Changed();
    return descriptor;
}

// The descriptor starts at offset 0 and writes over the existing bytes; nothing shrinks before
// CutToLength.
int PowerLossDisk::OpenForOverwrite(const std::string& path)
{
    Record("OpenForOverwrite", path);
    const std::size_t node = Find(path);
    if (node == None || nodes_[node].folder) {
        errno = node == None ? ENOENT : EISDIR;
        return -1;
    }
    const int descriptor = nextDescriptor_++;
    open_[descriptor] = {node, path, 0};
    return descriptor;
}

// Only grows; a smaller size changes nothing. lastWritten_ stays as it is, so reserving room gives
// no torn version.
bool PowerLossDisk::ReserveRoom(int descriptor, unsigned long long size)
{
    const Open& open = open_.at(descriptor);
    Record("ReserveRoom", open.path, open.node);
    if (!Grow(nodes_[open.node], size))
        return false;
    Changed();
    return true;
}

// Grow first checks a longer length against capacity_. resize then cuts or pads with zeros, and
// the file counts as the one written last.
bool PowerLossDisk::CutToLength(int descriptor, unsigned long long size)
{
    const Open& open = open_.at(descriptor);
    Record("CutToLength", open.path, open.node);
    Node& node = nodes_[open.node];
    if (!Grow(node, size))
        return false;
    node.bytes.resize(size);
    node.writeTime = ++clock_;
    lastWritten_ = open.node;
    Changed();
    return true;
}

// Every file here already has the running user's owner and fixed permissions, so the call is only
// recorded.
bool PowerLossDisk::GiveOwnershipAndPermissions(int descriptor, const files::FileFacts&)
{
    Record("GiveOwnershipAndPermissions", open_.at(descriptor).path);
    return true;
}

bool PowerLossDisk::GiveExtendedAttributes(int descriptor, const std::string&, std::string&)
{
    Record("GiveExtendedAttributes", open_.at(descriptor).path);
    return true;
}

// Writes change only the current bytes; the durable bytes follow only at SyncFile.
bool PowerLossDisk::WriteFully(int descriptor, const char* data, std::size_t size)
{
    Open& open = open_.at(descriptor);
    Record("WriteFully", open.path, open.node);
    Node& node = nodes_[open.node];
    ++node.writes;
    lastWritten_ = open.node;
    std::size_t fits = size;
    if (!Grow(node, open.offset + size)) {
        // What fits is written, as a full disk does.
        const unsigned long long room = capacity_ - std::min(capacity_, Used());
        // What fits is the room left on the disk plus the bytes already held past the offset. E.g.
        // a 10-byte file, offset 8 and 3 bytes of room give min(size, 2 + 3) = 5.
        fits = static_cast<std::size_t>(std::min<unsigned long long>(size, node.bytes.size() - std::min(node.bytes.size(), open.offset) + room));
        node.bytes.resize(std::max(node.bytes.size(), open.offset + fits), '\0');
    }
    node.bytes.replace(open.offset, fits, data, fits);
    open.offset += fits;
    node.writeTime = ++clock_;
    Changed();
    // The part that fit is kept and the offset has moved past it before ENOSPC is reported.
    if (fits < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

bool PowerLossDisk::SyncFile(int descriptor)
{
    const Open& open = open_.at(descriptor);
    Record("SyncFile", open.path, open.node);
    if (SyncFails("SyncFile"))
        return false;
    // A crash keeps these bytes from now on, but a new file's name stays pending until SyncFolder.
    nodes_[open.node].durableBytes = nodes_[open.node].bytes;
    Changed();
    return true;
}

void PowerLossDisk::StartWriteBack(int descriptor, std::uint64_t, std::uint64_t)
{
    // Write-back is a hint only; nothing becomes durable here.
    Record("StartWriteBack", open_.at(descriptor).path);
}

// Drops the descriptor, so a file with no names is no longer counted by Used. An unknown
// descriptor gives EBADF.
int PowerLossDisk::CloseFile(int descriptor)
{
    const auto found = open_.find(descriptor);
    Record("CloseFile", found == open_.end() ? std::string() : found->second.path);
    if (found == open_.end()) {
        errno = EBADF;
        return -1;
    }
    open_.erase(found);
    return 0;
}

// A move to a new name on Windows is written through. A Windows replace within one folder becomes
// three pending steps. A rename within one folder elsewhere is one pending step. Any other move is
// an add and a removal queued in two folders.
bool PowerLossDisk::PutInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    Record("PutInPlace", target);
    const std::size_t node = Find(temporary);
    const std::size_t from = FolderNode(temporary), to = FolderNode(target);
    if (node == None || to == None) {
        reason = SystemReason(ENOENT);
        errno = ENOENT;
        return false;
    }
    const std::size_t replaced = Find(target);
    if (replaced != None && nodes_[replaced].folder) {
        reason = SystemReason(EISDIR);
        errno = EISDIR;
        return false;
    }
    if (windows_ && replaced == None) {
        MoveWrittenThrough(from, LastPart(temporary), to, LastPart(target));
    } else if (windows_ && from == to) {
        // ReplaceFileW: the old file to the backup name (the temporary name with "~" for its last
        // character), the new one to the file's name, then the backup removed; three steps, any
        // first part of which a power loss may keep.
        std::string backup = LastPart(temporary);
        // E.g. "t12345" gives the backup name "t1234~".
        backup.back() = '~';
        // Each step is applied now and also queued. A crash may keep none, only the backup move,
        // the first two (leaving the backup behind) or all three.
        for (const EntryStep& step : {EntryStep {backup, replaced, LastPart(target)}, EntryStep {LastPart(target), node, LastPart(temporary)},
                 EntryStep {backup, None, {}}}) {
            ApplyStep(nodes_[to].entries, step.name, step.node, step.alsoRemoved, None);
            nodes_[to].pending.push_back(step);
        }
    } else if (from == to) {
        // One step both repoints the target and drops the temporary name. A crash sees either the
        // old file with the temporary still there, or the new file alone.
        ApplyStep(nodes_[to].entries, LastPart(target), node, LastPart(temporary), None);
        nodes_[to].pending.push_back({LastPart(target), node, LastPart(temporary)});
    } else {
        // The two steps are pending in different folders, so a crash may keep either one without
        // the other.
        AddEntry(to, LastPart(target), node, false);
        nodes_[from].entries.erase(LastPart(temporary));
        nodes_[from].pending.push_back({LastPart(temporary), None, {}});
    }
    Changed();
    return true;
}

files::SwapResult PowerLossDisk::SwapInPlace(const std::string& temporary, const std::string& target, std::string& reason)
{
    Record("SwapInPlace", target);
    const std::size_t node = Find(temporary), replaced = Find(target);
    const std::size_t folder = FolderNode(target);
    // Windows has no such step; elsewhere, as the save uses it, both names are in one folder.
    if (windows_ || node == None || replaced == None || folder != FolderNode(temporary))
        return files::SwapResult::Unsupported;
    if (nodes_[replaced].folder) {
        reason = SystemReason(EISDIR);
        errno = EISDIR;
        return files::SwapResult::Failed;
    }
    // Both names change at once, and both go in one pending step, so a crash keeps the exchange
    // whole or not at all.
    nodes_[folder].entries[LastPart(target)] = node;
    nodes_[folder].entries[LastPart(temporary)] = replaced;
    nodes_[folder].pending.push_back({LastPart(target), node, {}, LastPart(temporary), replaced});
    Changed();
    return files::SwapResult::Swapped;
}

// Moves the entry, then makes every folder's present entries durable and clears every pending
// step. File bytes are not touched.
void PowerLossDisk::MoveWrittenThrough(std::size_t from, const std::string& fromName, std::size_t to, const std::string& toName)
{
    // Written through: the volume's log, every step before this one included, is on the disk.
    ApplyStep(nodes_[to].entries, toName, nodes_[from].entries.at(fromName), {}, None);
    nodes_[from].entries.erase(fromName);
    for (Node& folder : nodes_) {
        folder.durableEntries = folder.entries;
        folder.pending.clear();
    }
}

void PowerLossDisk::FinishHalfReplacement(const std::string& path)
{
    // As the Windows implementation's open does (every lock is granted here, so the save that left
    // the backup is gone): nothing under the name, a backup of it there: the one temporary file
    // that goes with the backup is moved in (written through), else the backup goes back; then the
    // backup is removed, a removal taken here as not yet durable.
    const std::size_t folder = FolderNode(path);
    // Acts only when the name is absent but its folder exists.
    if (folder == None || Find(path) != None)
        return;
    std::string prefix = ".";
    prefix += LastPart(path);
    prefix += ".optswitch-";
    // Loops over a copy of the entries, since the moves below change the map.
    for (const auto& [name, node] : std::map<std::string, std::size_t>(nodes_[folder].entries)) {
        // A backup is the prefix, then six characters, the last of them '~'. Each candidate is
        // that name with a digit in place of the '~'.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 || name.back() != '~')
            continue;
        std::string replacement;
        int candidates = 0;
        for (char digit = '0'; digit <= '9'; ++digit) {
            std::string candidate = name;
            candidate.back() = digit;
            if (nodes_[folder].entries.count(candidate) != 0) {
                replacement = candidate;
                ++candidates;
            }
        }
        // With exactly one candidate, that candidate moves in and the backup is then removed. With
        // none or two candidates, the backup itself goes back under the name.
        const bool newFile = candidates == 1; // of two, neither is known to be the new one
        Record("FinishHalfReplacement", path);
        MoveWrittenThrough(folder, newFile ? replacement : name, folder, LastPart(path));
        if (newFile) {
            nodes_[folder].entries.erase(name);
            nodes_[folder].pending.push_back({name, None, {}});
        }
        Changed();
        return;
    }
}

void PowerLossDisk::RemoveFile(const std::string& path)
{
    Record("RemoveFile", path);
    const std::size_t folder = FolderNode(path);
    // An absent name changes nothing and sends no notice.
    if (folder == None || Find(path) == None)
        return;
    nodes_[folder].entries.erase(LastPart(path));
    // The removal stays pending until the folder is synced.
    nodes_[folder].pending.push_back({LastPart(path), None, {}});
    Changed();
}

bool PowerLossDisk::SyncFolder(const std::string& folder)
{
    Record("SyncFolder", folder);
    // A planned failure returns before anything is made durable.
    if (SyncFails("SyncFolder"))
        return false;
    const std::size_t node = Find(folder);
    if (node == None || !nodes_[node].folder) {
        errno = ENOENT;
        return false;
    }
    // Makes this folder's names durable; file bytes still need SyncFile.
    nodes_[node].durableEntries = nodes_[node].entries;
    nodes_[node].pending.clear();
    Changed();
    return true;
}

std::string PowerLossDisk::StateFolder(bool create)
{
    Record("StateFolder", stateHome_);
    // With no home folder set there is nowhere to put the state folder, so it fails at once.
    if (stateHome_.empty())
        ThrowCreateError("optswitch state folder", "No home folder is set");
    const std::string folder = stateHome_ + "optswitch/";
    // When `create` is false, the path is returned without checking that it exists.
    if (!create || Exists(folder))
        return folder;
    // Each level made, durable in its parent when the system keeps its promise.
    std::size_t node = 0;
    for (const std::string& part : Parts(folder)) {
        const auto found = nodes_[node].entries.find(part);
        if (found != nodes_[node].entries.end()) {
            node = found->second;
            continue;
        }
        const std::size_t made = NewNode(true);
        // Unlike MakeFolder, a new level is durable only when stateFolderDurable_ is set, so a
        // crash can take the state folder away.
        AddEntry(node, part, made, stateFolderDurable_);
        node = made;
    }
    Changed();
    return folder;
}

files::TryLockResult PowerLossDisk::TryLock(std::FILE*, const std::string& path)
{
    Record("TryLock", path);
    // Every lock is granted at once.
    return files::TryLockResult::Locked;
}

void PowerLossDisk::MarkInUse(int descriptor)
{
    Record("MarkInUse", open_.at(descriptor).path);
}

bool PowerLossDisk::IsAbandoned(const std::string& path)
{
    Record("IsAbandoned", path);
    // A path that names nothing gives None, which no open file matches, so it counts as abandoned.
    const std::size_t node = Find(path);
    for (const auto& [descriptor, open] : open_)
        if (open.node == node)
            return false;
    return true;
}
