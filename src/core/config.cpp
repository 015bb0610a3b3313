// SPDX-License-Identifier: MIT
#include "core/config.h"

#include "core/config_file.h"
#include "core/fields.h"
#include "core/paths.h"

#include <algorithm>

namespace optswitch {

namespace {

std::string LineName(std::size_t index)
{
    return "config.ini line " + std::to_string(index + 1) + ": ";
}

// The typos an OPTION line may hold that still leave it an option, as warnings.
void WarnAboutKey(std::string_view line, const std::string& key, std::size_t index, std::vector<std::string>& warnings)
{
    // Only called for lines holding a double quote (ScanConfiguration skips the others first), so
    // this is the text after the first quote.
    const std::string_view quoted = line.substr(line.find('"') + 1);
    // Any byte at or below space, control characters included, counts as blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // Only the first of these typos that applies is reported. The key is never empty here, since
    // empty keys are left out before this call, so front() and back() are valid.
    if (quoted.find(',') == std::string_view::npos)
        warnings.push_back(LineName(index) + "OPTION has no comma between its key and its caption, so its key is \"" + key
            + "\", closing quote included");
    else if (key.find('"') != std::string::npos)
        warnings.push_back(LineName(index) + "the option key \"" + key + "\" holds a double quote");
    // A profile line's key is read without the blanks around it and ends at its first "=", so
    // such a key can never match a line.
    else if (blank(key.front()) || blank(key.back()))
        warnings.push_back(LineName(index) + "the option key \"" + key + "\" has a space " + (blank(key.front()) ? "before" : "after")
            + " it, so it never matches a profile line (a line's key is read without the spaces around it)");
    else if (key.find('=') != std::string::npos)
        warnings.push_back(LineName(index) + "the option key \"" + key
            + "\" holds \"=\", so it never matches a profile line (a line's key ends at its first \"=\")");
}

// Whether `key` is `word` in another letter case ("option", "Root").
bool OtherCaseOf(std::string_view key, std::string_view word)
{
    if (key.size() != word.size() || key == word)
        return false;
    // `word` is in capitals, so each byte must equal its letter or that letter lowered: "Root"
    // matches "ROOT". Exact equality was already rejected above.
    for (std::size_t i = 0; i < key.size(); ++i)
        if (key[i] != word[i] && key[i] != word[i] - 'A' + 'a')
            return false;
    return true;
}

// A line of text saved as UTF-16 without its byte-order mark: a NUL beside every ASCII letter.
bool LooksLikeUtf16(std::string_view line)
{
    // Looks for non-NUL, NUL, non-NUL, NUL anywhere, as "O\0P\0"; `i + 3 < size` keeps all four
    // reads inside the line, so a line under four bytes gives false.
    for (std::size_t i = 0; i + 3 < line.size(); ++i)
        if (line[i] != '\0' && line[i + 1] == '\0' && line[i + 2] != '\0' && line[i + 3] == '\0')
            return true;
    return false;
}

} // namespace

// Only the lines are read here; OptionNames is emptied because ScanConfiguration appends to it.
void LoadConfiguration(Configuration& config, const std::string& appDir)
{
    config.AppDir = appDir;
    config.ConfigLines = ReadConfigLines(NativePath(appDir + "config.ini"));
    config.OptionNames.clear();
}

std::string ProfileRoot(const Configuration& config)
{
    // A relative ROOT lies below AppDir; an empty RootDir gives AppDir itself, with no separator
    // added.
    std::string root = IsAbsolutePath(config.RootDir) ? config.RootDir : config.AppDir + config.RootDir;
    if (!config.RootDir.empty() && root.back() != '\\' && root.back() != '/')
        root += '\\'; // every path below the root is written with "\", which NativePath reads as "/"
    return root;
}

// E.g. caption "Fast mode" and key "FAST" give "Fast mode (FAST)".
std::string OptionCaption(std::string_view optionLine)
{
    return GetOptionCaption(optionLine) + " (" + GetOptionKey(optionLine) + ")";
}

std::vector<std::string> ScanConfiguration(Configuration& config, OptionRowFactory& rows)
{
    std::vector<std::string> warnings;
    OptionTable& table = config.Options;
    // The count and the keys past capacity start over, so the table is rebuilt from the lines.
    table.OptionCount = 0;
    config.KeysPastCapacity.clear();
    std::vector<std::size_t> declaredOn; // the line of each slot
    std::size_t firstPastCapacity = 0;
    bool utf16Said = false; // said once, for the first line that shows it
    for (std::size_t index = 0; index < config.ConfigLines.size(); ++index) {
        const std::string& line = config.ConfigLines[index];
        const std::string_view key = KeyOf(line);
        // ROOT is taken wherever it appears; a later ROOT line overrides an earlier one.
        if (key == "ROOT") {
            config.RootDir = GetValue(line);
            continue;
        }
        // Case typos are reported and skipped: "Root" has four letters, so the advice names ROOT,
        // any other length OPTION.
        if (OtherCaseOf(key, "OPTION") || OtherCaseOf(key, "ROOT")) {
            warnings.push_back(LineName(index) + "\"" + std::string(key) + "\" is not read: write " + (key.size() == 4 ? "ROOT" : "OPTION")
                + " in capitals");
            continue;
        }
        if (!utf16Said && LooksLikeUtf16(line)) {
            utf16Said = true;
            warnings.push_back(LineName(index)
                + "config.ini looks like UTF-16 without a byte-order mark (a NUL byte beside each letter), and is not read as "
                  "such: save it as UTF-8 or ANSI, or as UTF-16 with its mark");
        }
        if (key != "OPTION")
            continue;
        if (line.find('"') == std::string::npos) {
            warnings.push_back(LineName(index) + "OPTION without double quotes is left out: write OPTION=\"KEY,CAPTION\"");
            continue;
        }
        const std::string optionKey = GetOptionKey(line);
        if (optionKey.empty()) {
            warnings.push_back(LineName(index) + "an OPTION with an empty key is left out");
            continue;
        }
        // Once the table is full, further keys are only recorded, unchecked, so UnknownOptionText
        // can explain them and one warning counts them.
        if (table.OptionCount == OptionTable::Capacity) {
            if (config.KeysPastCapacity.empty())
                firstPastCapacity = index;
            config.KeysPastCapacity.push_back(optionKey);
            continue;
        }
        WarnAboutKey(line, optionKey, index, warnings);
        const auto begin = table.OptionKeys.begin();
        const auto earlier = std::find(begin, begin + table.OptionCount, optionKey);
        // A duplicate still takes its own slot after the warning; find returns the first slot,
        // whose line declaredOn gives.
        if (earlier != begin + table.OptionCount)
            warnings.push_back(LineName(index) + "the option key \"" + optionKey + "\" is declared again (first on line "
                + std::to_string(declaredOn[static_cast<std::size_t>(earlier - begin)] + 1) + ")");
        // Every per-slot array is filled at the next free index, and the count grows only after.
        const int slot = table.OptionCount;
        config.OptionNames.push_back(GetValue(line));
        rows.CreateRow(slot, OptionCaption(line));
        table.OptionKeys[slot] = optionKey;
        table.OptionCaptions[slot] = GetOptionCaption(line);
        table.OptionCount = slot + 1;
        declaredOn.push_back(index);
    }
    if (!config.KeysPastCapacity.empty())
        warnings.push_back(LineName(firstPastCapacity) + std::to_string(config.KeysPastCapacity.size())
            + " more OPTION lines from here on are left out: the table holds " + std::to_string(OptionTable::Capacity)
            + " options");
    return warnings;
}

std::string UnknownOptionText(const Configuration& config, const std::string& key)
{
    const auto& past = config.KeysPastCapacity;
    // Only keys that were past capacity get a reason; any other key gets just its name.
    if (std::find(past.begin(), past.end(), key) != past.end())
        return "Unknown option \"" + key + "\": config.ini declares it past the " + std::to_string(OptionTable::Capacity)
            + " options the table holds";
    return "Unknown option \"" + key + "\"";
}

} // namespace optswitch
