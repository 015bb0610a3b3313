// SPDX-License-Identifier: MIT
#include "core/profile_set.h"

#include "core/lines/line_reader.h"
#include "core/profile_rewrite.h"
#include "core/profiles.h"
#include "core/save/file_lock.h"
#include "core/save/rollback_journal.h"

#include <algorithm>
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
    explicit FileOutput(const std::string& path)
        : path_(path)
    {
    }
    template <class IsOn>
    void Rewrite(LineReader& reader, const KeyIndex& keys, IsOn&& isOn)
    {
        RunWriter runs(*replacement_);
        // Lines that cannot hold a key pass to the new content as whole blocks.
        reader.ForEachLineOrBlock(
            keys.LineStarts(), [&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, isOn, runs); },
            [&](std::string_view block) { runs.Write(block); }, [&] { runs.Flush(); });
    }
    void Restart()
    {
        replacement_.reset(); // the first new content is discarded before another is made
        replacement_ = std::make_unique<FileReplacement>(path_);
    }
    void Finish() { replacement_->Commit(); }

private:
    std::string path_;
    std::unique_ptr<FileReplacement> replacement_;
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

std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes)
{
    // Read and written under the file's save lock, like every save, so that no other save comes
    // between the read and the rename.
    WantedStates(KeyIndex(table), changes); // an unknown key is refused before the file is touched
    const FileLock lock(path);
    RecoverInterruptedSave(path);
    FileOutput output(path);
    return OnePassSet(path, table, changes, output);
}

std::vector<std::string> PreviewProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    LineChangeSink& sink)
{
    RecoverBeforeReading(path);
    PreviewOutput output(sink);
    return OnePassSet(path, table, changes, output);
}

} // namespace optswitch
