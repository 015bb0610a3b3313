// SPDX-License-Identifier: MIT
#pragma once

#include "core/lines/line_starts.h"

#include <string>
#include <vector>

// Key start bytes with the filters on the first bytes, as the key index sets them up for `keys`
// (none of which holds a byte <= 32 or "="), lone breaks left out: the finders take their filtered
// paths for them (on processors with AVX-512, its own finder).
inline optswitch::KeyStartBytes FilteredStartsOf(const std::vector<std::string>& keys)
{
    optswitch::KeyStartBytes starts;
    for (const auto& key : keys) {
        starts.Add(static_cast<unsigned char>(key.front()));
        starts.AddKey(key);
    }
    starts.Add(0xEF);
    starts.UseWordFilter();
    starts.LeaveOutLoneBreaks();
    return starts;
}
