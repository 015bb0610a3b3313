#include "profiles.h"

#include "fields.h"
#include "platform/file_replacement.h"
#include "platform/folder_search.h"
#include "platform/line_reader.h"
#include "platform/paths.h"

#include <string_view>
#include <unordered_map>

namespace optswitch {

namespace {

// The option keys with the slots that carry each, so that every line of a profile file costs
// one key lookup however many options there are.
class KeyIndex {
public:
    explicit KeyIndex(const OptionTable& table)
    {
        for (int slot = 0; slot < table.OptionCount; ++slot) {
            const std::string_view key = table.OptionKeys[slot];
            const auto [entry, added] = index_.try_emplace(key, static_cast<int>(slotsOfKey_.size()));
            if (added)
                slotsOfKey_.emplace_back();
            slotsOfKey_[entry->second].push_back(slot);
        }
    }

    // The number of the line's key among the distinct option keys, or -1.
    int Find(std::string_view lineKey) const
    {
        const auto entry = index_.find(lineKey);
        return entry == index_.end() ? -1 : entry->second;
    }

    std::size_t KeyCount() const { return slotsOfKey_.size(); }
    const std::vector<int>& Slots(int key) const { return slotsOfKey_[key]; }

private:
    std::unordered_map<std::string_view, int> index_;
    std::vector<std::vector<int>> slotsOfKey_;
};

void CheckProfileName(const std::string& name)
{
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        std::string shown;
        for (const char c : name)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw Error("Invalid profile name \"" + shown + "\"");
    }
}

// Writes one line of a profile file as a save leaves it.
template <class Sink>
void RewriteLine(std::string_view line, const KeyIndex& keys, const std::vector<char>& keyIsOn, Sink& sink)
{
    const std::string_view key = KeyOf(line);
    const int found = keys.Find(key);
    if (found < 0) {
        sink.WriteLine(line);
        return;
    }
    std::string rewritten;
    rewritten.reserve(key.size() + 4);
    rewritten.append(key);
    rewritten.append(keyIsOn[found] ? "=\"1\"" : "=\"0\"");
    sink.WriteLine(rewritten);
}

// Collects a whole file in memory, for folders that cannot take a temporary file.
struct LineCollector {
    LineList lines;
    void WriteLine(std::string_view line) { lines.emplace_back(line); }
};

} // namespace

std::vector<std::string> ListProfiles(const Configuration& config)
{
    return SearchFolders(NativePath(config.AppDir + config.RootDir + "*"));
}

std::string ProfileFilePath(const Configuration& config, const std::string& name)
{
    CheckProfileName(name);
    return NativePath(config.AppDir + config.RootDir + name + "\\" + name + ".PLR");
}

void ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states)
{
    ApplyProfileFile(ProfileFilePath(config, name), config.Options, states);
}

void SaveProfile(const Configuration& config, const std::string& name, const OptionStates& states)
{
    SaveProfileFile(ProfileFilePath(config, name), config.Options, states);
}

void ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states)
{
    const KeyIndex keys(table);
    enum : char { NoLine, On, Off };
    std::vector<char> lastValue(keys.KeyCount(), NoLine);

    LineReader reader(path);
    reader.ForEachLine([&](std::string_view line) {
        const int found = keys.Find(KeyOf(line));
        if (found >= 0)
            lastValue[found] = ValueOf(line) == "1" ? On : Off;
    });

    // Only a file read to its end changes the states.
    for (std::size_t key = 0; key < lastValue.size(); ++key) {
        for (const int slot : keys.Slots(static_cast<int>(key))) {
            if (lastValue[key] == On)
                states.SetOn(slot);
            else if (lastValue[key] == Off)
                states.SetOff(slot);
        }
    }
}

void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    const KeyIndex keys(table);
    // A key shared by several slots takes the state of the last of them.
    std::vector<char> keyIsOn(keys.KeyCount(), 0);
    for (std::size_t key = 0; key < keyIsOn.size(); ++key)
        keyIsOn[key] = states.IsOn(keys.Slots(static_cast<int>(key)).back());

    LineReader reader(path);
    try {
        FileReplacement replacement(path, FileReplacement::Mode::Atomic);
        reader.ForEachLine([&](std::string_view line) { RewriteLine(line, keys, keyIsOn, replacement); });
        replacement.Commit();
    } catch (const NoRoomForTemporary&) {
        // Writing in place truncates the file, so all of it is read first.
        LineCollector collected;
        LineReader again(path);
        again.ForEachLine([&](std::string_view line) { RewriteLine(line, keys, keyIsOn, collected); });
        FileReplacement replacement(path, FileReplacement::Mode::InPlace);
        for (const auto& line : collected.lines)
            replacement.WriteLine(line);
        replacement.Commit();
    }
}

} // namespace optswitch
