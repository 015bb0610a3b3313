// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

// Each code unit of a wide text as four hexadecimal digits and a space, so that a failed
// comparison of two texts shows the units where they differ.
template <class WideText>
std::string HexUnits(const WideText& text)
{
    std::string shown;
    char unit[8];
    for (const auto c : text) {
        std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
        shown += unit;
    }
    return shown;
}
