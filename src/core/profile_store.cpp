// SPDX-License-Identifier: MIT
#include "core/profile_store.h"

#include "core/fields.h"
#include "core/paths.h"
#include "core/save/save_transaction.h"
#include "core/system/folder_search.h"

#include "core/lines/line_reader.h"
#include "core/profile_rewrite.h"
#include "core/whole_file_save.h"
#include "core/save/rollback_journal.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace optswitch {

namespace {

// What is wanted of each key.
constexpr char Unchanged = -1, Off = 0, On = 1;
// What the lines of each key hold.
constexpr char NoLine = 0, AllOff = 1, AllOn = 2, Mixed = 3;

// Adds one line's value to what is known of its key's lines.
void NoteValue(char& seen, bool on)
{
    const char value = on ? AllOn : AllOff;
    seen = seen == NoLine || seen == value ? value : Mixed;
}

// The file's states after an apply, then the changes: the fallback for files where a key that
// is not changed stands on lines with different values, so that an early line takes the value of
// the last one, which one pass cannot know when it writes the early line.
OptionStateList StatesAfterChanges(const std::string& path, const OptionTable& table, const KeyIndex& keys,
    const std::vector<char>& wanted)
{
    OptionStateList states(table.OptionCount);
    ApplyProfileFile(path, table, states);
    for (std::size_t key = 0; key < wanted.size(); ++key)
        for (const int slot : keys.Slots(static_cast<int>(key))) {
            if (wanted[key] == On)
                states.SetOn(slot);
            else if (wanted[key] == Off)
                states.SetOff(slot);
        }
    return states;
}

std::vector<std::string> MissingKeys(const std::vector<KeyChange>& changes, const KeyIndex& keys, const std::vector<char>& seen)
{
    std::vector<std::string> missing;
    for (const auto& change : changes)
        if (seen[keys.NumberOf(change.key)] == NoLine && std::find(missing.begin(), missing.end(), change.key) == missing.end())
            missing.push_back(change.key);
    return missing;
}

// Whether one pass wrote what a save writes: every key that keeps its state stands on lines that
// all agree.
bool Consistent(const std::vector<char>& wanted, const std::vector<char>& seen)
{
    for (std::size_t key = 0; key < seen.size(); ++key)
        if (wanted[key] == Unchanged && seen[key] == Mixed)
            return false;
    return true;
}

// The set's output into a new content of the file.
class FileOutput {
public:
    explicit FileOutput(SaveTransaction& save)
        : save_(save)
    {
    }
    template <class IsOn>
    void Rewrite(LineReader& reader, const KeyIndex& keys, IsOn&& isOn)
    {
        RunWriter runs(save_.Output());
        // Lines that cannot hold a key pass to the new content as whole blocks.
        reader.ForEachLineOrBlock(
            keys.LineStarts(), [&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, isOn, runs); },
            [&](std::string_view block) { runs.Write(block); }, [&] { runs.Flush(); });
    }
    void Restart() { save_.Restart(); }
    void Finish() { finished_ = true; } // the transaction commits it
    bool Finished() const { return finished_; }

private:
    SaveTransaction& save_;
    bool finished_ = false;
};

// The set's output into a sink, line by line.
class PreviewOutput {
public:
    explicit PreviewOutput(LineChangeSink& sink)
        : sink_(sink)
    {
    }
    template <class IsOn>
    void Rewrite(LineReader& reader, const KeyIndex& keys, IsOn&& isOn)
    {
        reader.ForEachLine([&](std::string_view line, std::string_view raw, std::string_view lineBreak) {
            before_.assign(line).append(lineBreak);
            RewriteLine(line, raw, keys, isOn, *this);
            sink_.Line(before_, after_);
        });
    }
    void Restart() { sink_.Restart(); }
    void Finish() {}
    // What RewriteLine writes.
    void Write(std::string_view lineWithCrLf) { after_.assign(lineWithCrLf); }
    void WriteLine(std::string_view line) { after_.assign(line).append("\r\n"); }

private:
    LineChangeSink& sink_;
    std::string before_;
    std::string after_;
};

// What each key is to become; refuses a key that is not an option key.
std::vector<char> WantedStates(const KeyIndex& keys, const std::vector<KeyChange>& changes)
{
    std::vector<char> wanted(keys.KeyCount(), Unchanged);
    for (const auto& change : changes) {
        const int number = keys.NumberOf(change.key);
        if (number < 0)
            throw Error("Unknown option \"" + change.key + "\"");
        wanted[number] = change.on ? On : Off;
    }
    return wanted;
}

// The one pass of a set, whatever its output.
template <class Output>
std::vector<std::string> OnePassSet(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    Output& output)
{
    const KeyIndex keys(table);
    const std::vector<char> wanted = WantedStates(keys, changes);
    // A line of a changed key takes the new state; a line of any other option key keeps its own,
    // which is the state a save writes as long as all lines of that key agree.
    std::vector<char> seen(keys.KeyCount(), NoLine);
    const auto isOn = [&](int key, std::string_view line) {
        const bool own = ValueOf(line) == "1";
        NoteValue(seen[key], own);
        return wanted[key] == Unchanged ? own : wanted[key] == On;
    };
    {
        LineReader reader(path);
        output.Restart();
        output.Rewrite(reader, keys, isOn);
    }
    auto missing = MissingKeys(changes, keys, seen);
    if (!missing.empty())
        return missing; // nothing is written: the file keeps every byte
    if (!Consistent(wanted, seen)) {
        const std::vector<char> keyIsOn = KeyStates(keys, StatesAfterChanges(path, table, keys, wanted));
        LineReader reader(path);
        output.Restart();
        output.Rewrite(reader, keys, KeyStateFrom(keyIsOn));
    }
    output.Finish();
    return {};
}

} // namespace

std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    SaveObserver& observer)
{
    // Read and written under the file's save lock, like every save, so that no other save comes
    // between the read and the rename.
    WantedStates(KeyIndex(table), changes); // an unknown key is refused before the file is touched
    SaveTransaction save(path, observer);
    std::vector<std::string> missing;
    // Read and merged again when another program changed the file meanwhile.
    save.Save([&] {
        FileOutput output(save);
        missing = OnePassSet(path, table, changes, output);
        return output.Finished();
    });
    return missing;
}

std::vector<std::string> PreviewProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    LineChangeSink& sink, SaveObserver& observer)
{
    RecoverBeforeReading(path, observer);
    PreviewOutput output(sink);
    return OnePassSet(path, table, changes, output);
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
    return NativePath(ProfileRoot(config) + name + "\\" + name + ".PLR");
}

SlotsWithLine ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states, SaveObserver& observer)
{
    return ApplyProfileFile(ProfileFilePath(config, name), config.Options, states, observer);
}

SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states, SaveObserver& observer)
{
    const KeyIndex keys(table);
    enum : char { NoLine,
        On,
        Off };
    std::vector<char> lastValue(keys.KeyCount(), NoLine);

    RecoverBeforeReading(path, observer);
    LineReader reader(path);
    reader.ForEachLineOrBlock(
        keys.LineStarts(),
        [&](std::string_view line) {
            const int found = keys.FindKeyOf(line);
            if (found >= 0)
                lastValue[found] = ValueOf(line) == "1" ? On : Off;
        },
        [](std::string_view) {}, [] {});

    // Only a file read to its end changes the states.
    SlotsWithLine withLine(static_cast<std::size_t>(table.OptionCount), false);
    for (std::size_t key = 0; key < lastValue.size(); ++key) {
        for (const int slot : keys.Slots(static_cast<int>(key))) {
            if (lastValue[key] == On)
                states.SetOn(slot);
            else if (lastValue[key] == Off)
                states.SetOff(slot);
            withLine[static_cast<std::size_t>(slot)] = lastValue[key] != NoLine;
        }
    }
    return withLine;
}

} // namespace optswitch
