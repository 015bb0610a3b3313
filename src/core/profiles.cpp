// SPDX-License-Identifier: MIT
#include "core/profiles.h"

#include "core/fields.h"
#include "core/key_index.h"
#include "core/profile_rewrite.h"
#include "core/save/file_lock.h"
#include "core/save/file_replacement.h"
#include "core/save/rollback_journal.h"
#include "core/save/save_notice.h"
#include "core/system/folder_search.h"
#include "core/lines/line_reader.h"
#include "core/system/paths.h"

#include <string_view>

namespace optswitch {

namespace {

// A valid name is one non-empty folder name other than "." or "..", with no "/", "\" or NUL byte,
// that IsDeviceOrStreamName does not refuse. The explicit length 3 keeps the NUL byte in the
// searched set; a plain literal would end before it.
bool IsValidProfileName(const std::string& name)
{
    return !(name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos
        || IsDeviceOrStreamName(name));
}

void CheckProfileName(const std::string& name)
{
    if (!IsValidProfileName(name)) {
        std::string shown;
        // A NUL byte is shown as the two characters \0, so the error message stays printable.
        for (const char c : name)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw Error("Invalid profile name \"" + shown + "\"");
    }
}

} // namespace

std::vector<std::string> ListProfiles(const Configuration& config)
{
    // A folder whose name no profile can have (a backslash in it, which a path reads as a separator
    // on every system; a device name on Windows) could be listed but never opened: it is left out,
    // and the user is told so.
    std::vector<std::string> names = SearchFolders(NativePath(ProfileRoot(config) + "*"));
    // erase_if drops refused names in place and keeps the others in the order SearchFolders gave;
    // each dropped name brings one notice.
    std::erase_if(names, [](const std::string& name) {
        if (IsValidProfileName(name))
            return false;
        SaveNotice("The folder \"" + name + "\" is not listed: no profile can be opened under that name");
        return true;
    });
    return names;
}

std::string ProfileFilePath(const Configuration& config, const std::string& name)
{
    CheckProfileName(name);
    // For the name Work this is ProfileRoot + "Work\Work.PLR", which NativePath then turns into
    // the system's form.
    return NativePath(ProfileRoot(config) + name + "\\" + name + ".PLR");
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
    enum : char { NoLine,
        On,
        Off };
    // One entry per key, not per slot; a later line for a key overwrites an earlier one, so the
    // last line wins.
    std::vector<char> lastValue(keys.KeyCount(), NoLine);

    // Runs before the read, so the content of an interrupted save is put back first and is never
    // taken as the profile.
    RecoverBeforeReading(path);
    LineReader reader(path);
    // Only key lines matter here, so the block and end callbacks do nothing.
    reader.ForEachLineOrBlock(
        keys.LineStarts(),
        [&](std::string_view line) {
            const int found = keys.FindKeyOf(line);
            // Only the exact value "1" is on; "0", "yes" or an empty value is off.
            if (found >= 0)
                lastValue[found] = ValueOf(line) == "1" ? On : Off;
        },
        [](std::string_view) {}, [] {});

    // Only a file read to its end changes the states.
    SlotsWithLine withLine(static_cast<std::size_t>(table.OptionCount), false);
    // Reached only when the read finished without throwing, which is what leaves the states
    // untouched on any failure.
    for (std::size_t key = 0; key < lastValue.size(); ++key) {
        for (const int slot : keys.Slots(static_cast<int>(key))) {
            if (lastValue[key] == On)
                states.SetOn(slot);
            else if (lastValue[key] == Off)
                states.SetOff(slot);
            // Every slot that shares a key gets that key's state and the same with-line entry.
            withLine[static_cast<std::size_t>(slot)] = lastValue[key] != NoLine;
        }
    }
    return withLine;
}

LineList RewrittenProfile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    const KeyIndex keys(table);
    const std::vector<char> keyIsOn = KeyStates(keys, states);
    LineCollector collected;
    LineReader reader(path);
    // Collects every rewritten line in memory; nothing is written.
    reader.ForEachLine([&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, KeyStateFrom(keyIsOn), collected); });
    return std::move(collected.lines);
}

void SaveLockedProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    // Runs under the caller's save lock, so no other save writes the file while it is recovered
    // and read.
    RecoverInterruptedSave(path);
    const KeyIndex keys(table);
    const std::vector<char> keyIsOn = KeyStates(keys, states);
    LineReader reader(path);
    // Made before the read: if anything throws before Commit, its destructor removes the temporary
    // file and the old file stays as it was.
    FileReplacement replacement(path);
    RunWriter runs(replacement);
    reader.ForEachLineOrBlock(
        keys.LineStarts(), [&](std::string_view line, std::string_view raw) { RewriteLine(line, raw, keys, KeyStateFrom(keyIsOn), runs); },
        [&](std::string_view block) { runs.Write(block); }, [&] { runs.Flush(); });
    replacement.Commit();
}

void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states)
{
    // Saves of one file by several processes take turns, from the read to the rename, so that
    // each rewrites what the previous one left.
    const FileLock lock(path);
    SaveLockedProfileFile(path, table, states);
}

} // namespace optswitch
