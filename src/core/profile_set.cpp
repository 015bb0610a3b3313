#include "core/profile_set.h"

#include "core/save/file_lock.h"
#include "core/lines/line_reader.h"
#include "core/profile_rewrite.h"
#include "core/profiles.h"

#include <algorithm>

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

} // namespace

std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes)
{
    const KeyIndex keys(table);
    std::vector<char> wanted(keys.KeyCount(), Unchanged);
    for (const auto& change : changes) {
        const int number = keys.NumberOf(change.key);
        if (number < 0)
            throw Error("Unknown option \"" + change.key + "\"");
        wanted[number] = change.on ? On : Off;
    }

    // A line of a changed key takes the new state; a line of any other option key keeps its own,
    // which is the state a save writes as long as all lines of that key agree.
    std::vector<char> seen(keys.KeyCount(), NoLine);
    const auto isOn = [&](int key, std::string_view line) {
        const bool own = ValueOf(line) == "1";
        NoteValue(seen[key], own);
        return wanted[key] == Unchanged ? own : wanted[key] == On;
    };
    // Read and written under the file's save lock, like every save, so that no other save comes
    // between the read and the rename.
    const FileLock lock(path);
    bool read = false;
    try {
        LineReader reader(path);
        FileReplacement replacement(path, FileReplacement::Mode::Atomic);
        RunWriter runs(replacement);
        reader.ForEachLineOrBlock(
            keys.LineStarts(), [&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, isOn, runs); },
            [&](std::string_view block) { runs.Write(block); }, [&] { runs.Flush(); });
        read = true;
        auto missing = MissingKeys(changes, keys, seen);
        if (!missing.empty())
            return missing; // the replacement is discarded: the file keeps every byte
        if (Consistent(wanted, seen)) {
            replacement.Commit();
            return {};
        }
    } catch (const WriteInPlaceInstead&) {
        // The file is to be written in place, which needs every state before the first write.
    }
    if (!read) {
        LineReader reader(path);
        reader.ForEachLine([&](std::string_view line) {
            const int key = keys.FindKeyOf(line);
            if (key >= 0)
                NoteValue(seen[key], ValueOf(line) == "1");
        });
        auto missing = MissingKeys(changes, keys, seen);
        if (!missing.empty())
            return missing;
    }
    SaveLockedProfileFile(path, table, StatesAfterChanges(path, table, keys, wanted));
    return {};
}

} // namespace optswitch
