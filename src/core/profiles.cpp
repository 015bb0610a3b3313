#include "profiles.h"

#include "fields.h"
#include "platform/file_lock.h"
#include "platform/file_replacement.h"
#include "platform/folder_search.h"
#include "platform/line_reader.h"
#include "platform/paths.h"

#include <array>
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
            if (key.empty()) {
                // An empty key is the key of a blank line and of a line that begins with "=".
                mayStartKey_[BlankLine] = true;
                mayStartKey_['='] = true;
            } else {
                mayStartKey_[static_cast<unsigned char>(key.front())] = true;
            }
        }
    }

    // The number of the line's key among the distinct option keys, or -1.
    int FindKeyOf(std::string_view line) const
    {
        // Most lines are ruled out by their first byte, before their key is cut out and hashed.
        std::size_t first = 0;
        while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
            ++first;
        if (!mayStartKey_[first < line.size() ? static_cast<unsigned char>(line[first]) : BlankLine])
            return -1;
        const auto entry = index_.find(KeyOf(line));
        return entry == index_.end() ? -1 : entry->second;
    }

    std::size_t KeyCount() const { return slotsOfKey_.size(); }
    const std::vector<int>& Slots(int key) const { return slotsOfKey_[key]; }

private:
    static constexpr int BlankLine = 256;
    std::array<bool, 257> mayStartKey_ {};
    std::unordered_map<std::string_view, int> index_;
    std::vector<std::vector<int>> slotsOfKey_;
};

void CheckProfileName(const std::string& name)
{
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos
        || IsDeviceOrStreamName(name)) {
        std::string shown;
        for (const char c : name)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw Error("Invalid profile name \"" + shown + "\"");
    }
}

// Writes one line of a profile file as a save leaves it.
// `raw` is the line with its break as read, when the reader has it in one piece: a line that
// keeps its bytes and already ends in CR LF is copied as it stands.
template <class Sink>
void RewriteLine(std::string_view line, std::string_view raw, const KeyIndex& keys, const std::vector<char>& keyIsOn,
    Sink& sink)
{
    const int found = keys.FindKeyOf(line);
    if (found < 0) {
        if (raw.size() == line.size() + 2 && raw.back() == '\n')
            sink.Write(raw);
        else
            sink.WriteLine(line);
        return;
    }
    const std::string_view key = KeyOf(line);
    std::string rewritten;
    rewritten.reserve(key.size() + 4);
    rewritten.append(key);
    rewritten.append(keyIsOn[found] ? "=\"1\"" : "=\"0\"");
    sink.WriteLine(rewritten);
}

// Passes runs of unchanged lines from the read buffer straight to the file: consecutive lines that
// keep their bytes are written as one piece, with no copy.
class RunWriter {
public:
    explicit RunWriter(FileReplacement& out) : out_(out) {}
    void Write(std::string_view raw)
    {
        if (raw.data() != runEnd_) {
            Flush();
            runStart_ = raw.data();
        }
        runEnd_ = raw.data() + raw.size();
    }
    void WriteLine(std::string_view line)
    {
        Flush();
        out_.WriteLine(line);
    }
    void Flush()
    {
        if (runStart_ != runEnd_)
            out_.Write(std::string_view(runStart_, static_cast<std::size_t>(runEnd_ - runStart_)));
        runStart_ = runEnd_ = nullptr;
    }

private:
    FileReplacement& out_;
    const char* runStart_ = nullptr;
    const char* runEnd_ = nullptr;
};

// Collects the lines a save would write, in memory: for a dry run, and for folders that cannot take
// a temporary file.
struct LineCollector {
    LineList lines;
    void WriteLine(std::string_view line) { lines.emplace_back(line); }
    void Write(std::string_view lineWithCrLf) { lines.emplace_back(lineWithCrLf.substr(0, lineWithCrLf.size() - 2)); }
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

SlotsWithLine ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states)
{
    return ApplyProfileFile(ProfileFilePath(config, name), config.Options, states);
}

void SaveProfile(const Configuration& config, const std::string& name, const OptionStates& states)
{
    SaveProfileFile(ProfileFilePath(config, name), config.Options, states);
}

SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states)
{
    const KeyIndex keys(table);
    enum : char { NoLine, On, Off };
    std::vector<char> lastValue(keys.KeyCount(), NoLine);

    LineReader reader(path);
    reader.ForEachLine([&](std::string_view line) {
        const int found = keys.FindKeyOf(line);
        if (found >= 0)
            lastValue[found] = ValueOf(line) == "1" ? On : Off;
    });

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

// For each distinct option key, whether a save writes it on: a key shared by several slots takes
// the state of the last of them.
static std::vector<char> KeyStates(const KeyIndex& keys, const OptionStates& states)
{
    std::vector<char> keyIsOn(keys.KeyCount(), 0);
    for (std::size_t key = 0; key < keyIsOn.size(); ++key)
        keyIsOn[key] = states.IsOn(keys.Slots(static_cast<int>(key)).back());
    return keyIsOn;
}

LineList RewrittenProfile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    const KeyIndex keys(table);
    const std::vector<char> keyIsOn = KeyStates(keys, states);
    LineCollector collected;
    LineReader reader(path);
    reader.ForEachLine([&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, keyIsOn, collected); });
    return std::move(collected.lines);
}

// The save itself, for a caller that holds the file's save lock.
static void SaveLockedProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    const KeyIndex keys(table);
    const std::vector<char> keyIsOn = KeyStates(keys, states);

    LineReader reader(path);
    try {
        FileReplacement replacement(path, FileReplacement::Mode::Atomic);
        RunWriter runs(replacement);
        reader.ForEachLine([&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, keyIsOn, runs); },
            [&] { runs.Flush(); });
        replacement.Commit();
    } catch (const WriteInPlaceInstead&) {
        // Writing in place overwrites the file, so all of it is read first.
        const LineList lines = RewrittenProfile(path, table, states);
        FileReplacement replacement(path, FileReplacement::Mode::InPlace);
        for (const auto& line : lines)
            replacement.WriteLine(line);
        replacement.Commit();
    }
}


void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    // Saves of one file by several processes take turns, from the read to the rename, so that
    // each rewrites what the previous one left.
    const FileLock lock(path);
    SaveLockedProfileFile(path, table, states);
}

void UpdateProfileFile(const std::string& path, const OptionTable& table, OptionStates& states,
    const std::function<void(OptionStates&)>& change)
{
    const FileLock lock(path);
    ApplyProfileFile(path, table, states);
    change(states);
    SaveLockedProfileFile(path, table, states);
}

void UpdateProfile(const Configuration& config, const std::string& name, OptionStates& states,
    const std::function<void(OptionStates&)>& change)
{
    UpdateProfileFile(ProfileFilePath(config, name), config.Options, states, change);
}

} // namespace optswitch
