// SPDX-License-Identifier: MIT
#include "core/profile_store.h"

#include "core/fields.h"
#include "core/paths.h"
#include "core/save/save_transaction.h"
#include "core/system/folder_search.h"

#include "core/lines/line_reader.h"
#include "core/profile_rewrite.h"
#include "core/save/rollback_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

namespace optswitch {

namespace {

// Which keys of a set have a line in the file.
std::vector<std::string> MissingKeys(const std::vector<KeyChange>& changes, const KeyIndex& keys, const std::vector<char>& hasLine)
{
    std::vector<std::string> missing;
    for (const auto& change : changes)
        if (!hasLine[static_cast<std::size_t>(keys.NumberOf(change.key))] && std::find(missing.begin(), missing.end(), change.key) == missing.end())
            missing.push_back(change.key);
    return missing;
}

// What each key is to become: the last change of a key counts, every other key is kept. Refuses a
// key that is not an option key.
std::vector<Wanted> WantedStates(const KeyIndex& keys, const std::vector<KeyChange>& changes)
{
    std::vector<Wanted> wanted(keys.KeyCount(), Wanted::Kept);
    for (const auto& change : changes) {
        const int number = keys.NumberOf(change.key);
        if (number < 0)
            throw Error("Unknown option \"" + change.key + "\"");
        wanted[static_cast<std::size_t>(number)] = change.on ? Wanted::On : Wanted::Off;
    }
    return wanted;
}

} // namespace

struct PreparedKeyChanges::Prepared {
    Prepared(const OptionTable& table, const std::vector<KeyChange>& changes)
        : keys(table)
        , changes(changes)
        , wanted(WantedStates(keys, changes))
    {
    }
    KeyIndex keys;
    std::vector<KeyChange> changes;
    std::vector<Wanted> wanted;
};

PreparedKeyChanges::PreparedKeyChanges(const OptionTable& table, const std::vector<KeyChange>& changes)
    : prepared_(std::make_unique<const Prepared>(table, changes))
{
}

PreparedKeyChanges::~PreparedKeyChanges() = default;

std::vector<std::string> PreparedKeyChanges::SetIn(const std::string& path, SaveObserver& observer) const
{
    const KeyIndex& keys = prepared_->keys;
    // Read and written under the file's save lock, like every save, so that no other save comes
    // between the read and the rename. The new file is made only once a line changes.
    SaveTransaction save(path, observer);
    std::vector<std::string> missing;
    // Read and merged again when another program changed the file meanwhile.
    save.Save([&] {
        LineReader reader(path, save.System());
        LineFinder finder {keys};
        ChangedLineWriter writer(reader, [&save]() -> FileReplacement& { return save.Output(); });
        writer.Run(keys, finder, prepared_->wanted);
        missing = MissingKeys(prepared_->changes, keys, finder.hasLine);
        // Nothing is written when a key has no line (the file keeps every byte) or no line changes.
        return missing.empty() && writer.Changed();
    });
    return missing;
}

std::vector<std::string> PreparedKeyChanges::PreviewIn(const std::string& path, LineChangeSink& sink, SaveObserver& observer) const
{
    const KeyIndex& keys = prepared_->keys;
    const std::vector<Wanted>& wanted = prepared_->wanted;
    RecoverBeforeReading(path, observer);
    LineReader reader(path);
    LineFinder finder {keys};
    sink.Restart();
    // Kept bytes go to the sink as the reader has them, long lines in pieces; only a line that
    // changes is given whole, before and after.
    std::string before, after;
    reader.ForEachLineOrBlock(
        keys.LineStarts(),
        [&](std::string_view line, std::string_view raw, std::string_view lineBreak) {
            const std::string rewritten = RewrittenLine(line, finder(line), wanted);
            if (!rewritten.empty()) {
                sink.Line(before.assign(line).append(lineBreak), after.assign(rewritten).append(lineBreak));
            } else if (!raw.empty()) {
                sink.Kept(raw);
            } else {
                sink.Kept(line);
                sink.Kept(lineBreak);
            }
        },
        [&](std::string_view block) { sink.Kept(block); }, [] {},
        [&](std::string_view start) { return KeepsLongLine(start, keys, wanted, finder); });
    return MissingKeys(prepared_->changes, keys, finder.hasLine);
}

std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    SaveObserver& observer)
{
    // An unknown key is refused before the file is touched.
    return PreparedKeyChanges(table, changes).SetIn(path, observer);
}

std::vector<std::string> PreviewProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    LineChangeSink& sink, SaveObserver& observer)
{
    return PreparedKeyChanges(table, changes).PreviewIn(path, sink, observer);
}

namespace {

bool IsValidProfileName(const std::string& name)
{
    return !(name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos
        || IsDeviceOrStreamName(name));
}

void CheckProfileName(const std::string& name)
{
    if (!IsValidProfileName(name)) {
        std::string shown;
        for (const char c : name)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw Error("Invalid profile name \"" + shown + "\"");
    }
}

} // namespace

std::vector<std::string> ListProfiles(const Configuration& config, SaveObserver& observer)
{
    // A folder whose name no profile can have (a backslash in it, which a path reads as a separator
    // on every system; a device name on Windows) could be listed but never opened: it is left out,
    // and the user is told so.
    std::vector<std::string> names = SearchFolders(NativePath(ProfileRoot(config) + "*"));
    std::erase_if(names, [&observer](const std::string& name) {
        if (IsValidProfileName(name))
            return false;
        observer.Notice("The folder \"" + name + "\" is not listed: no profile can be opened under that name");
        return true;
    });
    return names;
}

void CheckProfileRootExists(const Configuration& config)
{
    const std::string root = NativePath(ProfileRoot(config));
    const files::FileFacts facts = files::System::Native().Inspect(root.empty() ? std::string("./") : root);
    if (!facts.exists || !facts.isFolder)
        ThrowOpenError(root, facts.exists ? ENOTDIR : ENOENT);
}

std::string ProfileFilePath(const Configuration& config, const std::string& name)
{
    CheckProfileName(name);
    std::string path = ProfileRoot(config);
    path.reserve(path.size() + 2 * name.size() + 5);
    path.append(name).append("\\").append(name).append(".PLR");
    return NativePath(std::move(path));
}

SlotsWithLine ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states, SaveObserver& observer)
{
    return ApplyProfileFile(ProfileFilePath(config, name), config.Options, states, observer);
}

SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states, SaveObserver& observer)
{
    return ApplyProfileFile(path, table, KeyIndex(table), states, observer);
}

namespace {

// Reads the profile file at `path` into `states`. The file is opened once, by its own name, and
// `journalNear(path, identity)` looks for a journal by the identity the open gave: a reader that
// finds none reads the file it opened. A symlink, a file that does not open and a journal take the
// way that follows links, recovers and reports the error. `opened` receives the identity of the
// file read when it was opened that way. `anchor`, when given, is where the name is opened from.
// `withLine`, when given, is filled with the slots whose key has a line in the file.
template <class JournalNearFile>
void ReadProfileFile(const std::string& path, const OptionTable& table, const KeyIndex& keys, OptionStates& states,
    SaveObserver& observer, JournalNearFile&& journalNear, FileIdentity& opened, SlotsWithLine* withLine,
    const files::FolderAnchor* anchor = nullptr)
{
    // What the last line of each key says; a key for each option at most, and no allocation for
    // each of many profiles.
    using Found = OptionStates::Found;
    std::array<Found, OptionTable::Capacity> lastValue;
    lastValue.fill(Found::Keep);

    files::System& system = files::System::Native();
    std::optional<LineReader> reader;
    {
        std::string reason;
        bool isLink = false;
        FileIdentity identity;
        unsigned long long size = 0;
        const files::FolderAnchor::Opened file = anchor ? anchor->OpenItself(path, reason, isLink, identity, size)
                                                        : files::FolderAnchor::Opened {system.OpenFileItself(path, reason, isLink, identity, size), -1};
        if ((file.stream || file.descriptor >= 0) && !journalNear(path, identity)) {
            if (file.stream)
                reader.emplace(file.stream, size, path);
            else
                reader.emplace(file.descriptor, size, path);
            opened = identity;
        } else {
            if (file.stream)
                std::fclose(file.stream);
            else if (file.descriptor >= 0)
                files::CloseDescriptor(file.descriptor);
            RecoverBeforeReading(path, observer);
            reader.emplace(path);
        }
    }
    reader->ForEachLineOrBlock(
        keys.LineStarts(),
        [&](std::string_view line) {
            const int found = keys.FindKeyOf(line);
            if (found >= 0)
                lastValue[static_cast<std::size_t>(found)] = ValueIsOn(line) ? Found::On : Found::Off;
        },
        [](std::string_view) {}, [] {},
        [&](std::string_view start) {
            // A long line goes by in pieces once its first bytes tell what it holds.
            const LineStart facts = ReadLineStart(start, keys);
            if (facts.key >= 0)
                lastValue[static_cast<std::size_t>(facts.key)] = facts.on ? Found::On : Found::Off;
            return facts.key != UndecidedKey;
        });

    // Only a file read to its end changes the states: all at once, each slot as the last line of
    // its key says.
    OptionStates::FoundStates found;
    for (int slot = 0; slot < table.OptionCount; ++slot)
        found[static_cast<std::size_t>(slot)] = lastValue[static_cast<std::size_t>(keys.KeyOfSlot(slot))];
    states.SetFound(found, table.OptionCount);
    if (withLine) {
        withLine->assign(static_cast<std::size_t>(table.OptionCount), false);
        for (int slot = 0; slot < table.OptionCount; ++slot)
            (*withLine)[static_cast<std::size_t>(slot)] = found[static_cast<std::size_t>(slot)] != OptionStates::Found::Keep;
    }
}

} // namespace

SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, const KeyIndex& keys, OptionStates& states, SaveObserver& observer)
{
    FileIdentity opened;
    SlotsWithLine withLine;
    ReadProfileFile(
        path, table, keys, states, observer,
        [](const std::string& name, const FileIdentity& identity) { return JournalNear(files::System::Native(), name, identity); }, opened,
        &withLine);
    return withLine;
}

struct ProfileFilesReader::Run {
    Run(const OptionTable& optionTable, const KeyIndex& keyIndex, const std::string& root)
        : table(optionTable)
        , keys(keyIndex)
        , anchor(root)
    {
    }
    const OptionTable& table;
    const KeyIndex& keys;
    files::FolderAnchor anchor;
    StateJournals journals {files::System::Native()};
    std::vector<FileIdentity> read; // of each file read, in order (none when it was not opened by its own name)
};

ProfileFilesReader::ProfileFilesReader(const OptionTable& table, const KeyIndex& keys, const std::string& root)
    : run_(std::make_unique<Run>(table, keys, root))
{
}

ProfileFilesReader::~ProfileFilesReader() = default;

void ProfileFilesReader::ReserveFor(std::size_t files)
{
    run_->read.reserve(files);
}

void ProfileFilesReader::Apply(const std::string& path, OptionStates& states, SaveObserver& observer)
{
    run_->read.emplace_back();
    ReadProfileFile(
        path, run_->table, run_->keys, states, observer,
        [this](const std::string& name, const FileIdentity& identity) { return run_->journals.Near(name, identity, &run_->anchor); },
        run_->read.back(), nullptr, &run_->anchor);
}

std::vector<std::size_t> ProfileFilesReader::ToReadAgain()
{
    const bool watched = run_->journals.Settle();
    std::vector<std::size_t> again;
    for (std::size_t i = 0; i < run_->read.size(); ++i)
        if (run_->read[i].exists && (!watched || run_->journals.AppearedFor(run_->read[i])))
            again.push_back(i);
    return again;
}

} // namespace optswitch
