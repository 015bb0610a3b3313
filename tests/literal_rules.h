// SPDX-License-Identifier: MIT
#pragma once

// The rules written the plainest way there is: lines split byte by byte, apply as literal nested
// loops (every option against every line), the save and the set as a rewrite of each line that
// does not read as its key's wanted state. The reference
// that the fast implementation must agree with in the tests and the fuzz targets, and that the
// benchmarks measure it against.

#include "core/fields.h"
#include "core/line_list.h"
#include "core/option_table.h"
#include "core/profile_store.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Lines end at CR, LF or CR LF; a break at the very end adds no empty line.
inline optswitch::LineList LiteralLines(std::string_view bytes)
{
    optswitch::LineList lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The lines as a saved file holds them: each ends in CR LF.
inline std::string JoinedWithCrLf(const optswitch::LineList& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

inline void LiteralApply(const optswitch::LineList& lines, const optswitch::OptionTable& table, optswitch::OptionStates& states)
{
    for (int i = 0; i < table.OptionCount; ++i)
        for (const auto& line : lines)
            if (optswitch::GetKey(line) == table.OptionKeys[i]) {
                if (optswitch::GetValue(line) == "1")
                    states.SetOn(i);
                else
                    states.SetOff(i);
            }
}

// A line of the file and the break that ends it ("\r\n", "\r", "\n", or "" for a last line
// without one).
struct LiteralLine {
    std::string text;
    std::string lineBreak;
};

inline std::vector<LiteralLine> LiteralLinesWithBreaks(std::string_view bytes)
{
    std::vector<LiteralLine> lines;
    LiteralLine line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            line.lineBreak = c;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                line.lineBreak += bytes[++i];
            lines.push_back(line);
            line = LiteralLine {};
        } else {
            line.text += c;
        }
    }
    if (!line.text.empty())
        lines.push_back(line);
    return lines;
}

// The rule of every save: a line whose key the save changes and that does not already read as
// the wanted state becomes its byte-order mark, its key and ="1" or ="0", with the break it had;
// every other byte stays. `wantedOf(key)` is -1 for a key the save keeps, else 0 or 1.
template <class WantedOf>
std::string LiteralRewrite(std::string_view bytes, WantedOf&& wantedOf)
{
    std::string out;
    for (const auto& line : LiteralLinesWithBreaks(bytes)) {
        const std::string key = optswitch::GetKey(line.text);
        const int wanted = wantedOf(key);
        if (wanted >= 0 && (optswitch::GetValue(line.text) == "1") != (wanted == 1))
            out += std::string(optswitch::ByteOrderMarkOf(line.text)) + key + (wanted == 1 ? "=\"1\"" : "=\"0\"");
        else
            out += line.text;
        out += line.lineBreak;
    }
    return out;
}

// A save of the states of every option: each option key is wanted in the state of its last slot.
inline std::string LiteralSave(std::string_view bytes, const optswitch::OptionTable& table, const optswitch::OptionStates& states)
{
    return LiteralRewrite(bytes, [&](const std::string& key) {
        int wanted = -1;
        for (int i = 0; i < table.OptionCount; ++i)
            if (table.OptionKeys[i] == key)
                wanted = states.IsOn(i) ? 1 : 0;
        return wanted;
    });
}

// What the file should hold after the changes: the lines of each changed key (its last change
// counts) that do not read as the wanted state are rewritten, and nothing else.
inline std::string LiteralSet(std::string_view bytes, const std::vector<optswitch::KeyChange>& changes)
{
    return LiteralRewrite(bytes, [&](const std::string& key) {
        int wanted = -1;
        for (const auto& change : changes)
            if (change.key == key)
                wanted = change.on ? 1 : 0;
        return wanted;
    });
}

// The changed keys that no line carries, in the order given, each once.
inline std::vector<std::string> LiteralMissing(const optswitch::LineList& lines, const std::vector<optswitch::KeyChange>& changes)
{
    std::vector<std::string> missing;
    for (const auto& change : changes) {
        bool hasLine = false;
        for (const auto& line : lines)
            hasLine = hasLine || optswitch::GetKey(line) == change.key;
        if (!hasLine && std::find(missing.begin(), missing.end(), change.key) == missing.end())
            missing.push_back(change.key);
    }
    return missing;
}
