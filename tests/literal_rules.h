// SPDX-License-Identifier: MIT
#pragma once

// The rules written the plainest way there is: lines split byte by byte, apply and save as literal
// nested loops (every option against every line), the set as apply, change, save. The reference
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

inline optswitch::LineList LiteralSave(optswitch::LineList lines, const optswitch::OptionTable& table,
    const optswitch::OptionStates& states)
{
    for (int i = 0; i < table.OptionCount; ++i)
        for (auto& line : lines)
            if (optswitch::GetKey(line) == table.OptionKeys[i])
                line = std::string(optswitch::ByteOrderMarkOf(line)) + optswitch::GetKey(line) + (states.IsOn(i) ? "=\"1\"" : "=\"0\"");
    return lines;
}

// What the file should hold after the changes: apply into fresh states, set every slot of each
// changed key, save.
inline std::string LiteralSet(const optswitch::LineList& lines, const optswitch::OptionTable& table,
    const std::vector<optswitch::KeyChange>& changes)
{
    optswitch::OptionStateList states(table.OptionCount);
    LiteralApply(lines, table, states);
    for (const auto& change : changes)
        for (int slot = 0; slot < table.OptionCount; ++slot)
            if (table.OptionKeys[slot] == change.key) {
                if (change.on)
                    states.SetOn(slot);
                else
                    states.SetOff(slot);
            }
    return JoinedWithCrLf(LiteralSave(lines, table, states));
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
