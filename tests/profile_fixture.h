// SPDX-License-Identifier: MIT
#pragma once

// An application folder for the profile tests, and states written as text.

#include "core/config.h"
#include "core/line_list.h"
#include "core/whole_file_save.h"
#include "system_differences.h"
#include "temp_folder.h"
#include "test_files.h"

#include <random>
#include <string>
#include <vector>

namespace profilefixture {

using Texts = std::vector<std::string>;

struct NoRows : optswitch::OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

// States written as one character a slot: '1' on, '0' off, '-' none.
inline optswitch::OptionStateList StatesFrom(const std::string& text)
{
    optswitch::OptionStateList states(static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '1')
            states.SetOn(static_cast<int>(i));
        else if (text[i] == '0')
            states.SetOff(static_cast<int>(i));
    }
    return states;
}

inline std::string TextOf(const optswitch::OptionStateList& states, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto state = states.StateOf(i);
        text += state == optswitch::OptionStateList::State::On ? '1' : state == optswitch::OptionStateList::State::Off ? '0'
                                                                                                                       : '-';
    }
    return text;
}

inline optswitch::OptionTable TableOf(const Texts& keys)
{
    optswitch::OptionTable table;
    for (const auto& key : keys)
        table.OptionKeys[table.OptionCount++] = key;
    return table;
}

// For the random comparisons with the literal rules: `count` keys drawn from `pool`, repeats
// allowed (a key shared by several slots), and up to eleven lines, each made by `line()`.
inline Texts DrawKeys(std::mt19937& random, const Texts& pool, int count)
{
    Texts keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(pool[random() % pool.size()]);
    return keys;
}

template <class MakeLine>
optswitch::LineList DrawLines(std::mt19937& random, MakeLine line)
{
    optswitch::LineList lines;
    const int lineCount = static_cast<int>(random() % 12);
    for (int i = 0; i < lineCount; ++i)
        lines.push_back(line());
    return lines;
}

inline std::string Joined(const optswitch::LineList& lines, const std::string& lineBreak = "\r\n")
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + lineBreak;
    return bytes;
}

// An application folder with "config.ini" naming the root "Profiles\" (or the given ROOT line) and
// the given options.
struct AppFolder {
    TempFolder dir;
    optswitch::Configuration config;
    std::string appDir = dir.Path() + "/";

    explicit AppFolder(const Texts& keys, const std::string& rootLine = "ROOT=\"Profiles\\\"")
    {
        std::string configIni = rootLine + "\r\n";
        for (const auto& key : keys)
            configIni += "OPTION=\"" + key + ",Caption\"\r\n";
        testfiles::WriteBytes(appDir + "config.ini", configIni);
        LoadConfiguration(config, appDir);
        NoRows rows;
        ScanConfiguration(config, rows);
    }
    // The profile's file as the program names it: the root, the folder and the file joined by
    // backslashes, in the system's own form.
    std::string ProfileFile(const std::string& name) const
    {
        return SystemForm(appDir + "Profiles\\" + name + "\\" + name + ".PLR");
    }
    void AddProfile(const std::string& name, const std::string& bytes) const
    {
        testfiles::MakeFolder(appDir + "Profiles/" + name);
        testfiles::WriteBytes(ProfileFile(name), bytes);
    }
};

} // namespace profilefixture
