#pragma once

// The profile store's apply and save written as literal nested loops, every option against every
// line: the plain reference that the linear implementation must agree with (tests, fuzzing) and
// is measured against (benchmarks).

#include "core/fields.h"
#include "core/option_table.h"
#include "core/lines/line_list.h"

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
