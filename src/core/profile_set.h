// SPDX-License-Identifier: MIT
#pragma once

#include "core/option_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// One option key and the state it is to be given.
struct KeyChange {
    std::string key;
    bool on = false;
};

// Changes option keys in the profile file at `path`, reading it once where it can: the file is
// written exactly as ApplyProfileFile, then setting every slot of each changed key, then
// SaveProfileFile would leave it. Returns the changed keys that have no line in the file, in the
// order given; when there is any, the file is not written at all. A key that is not an option key
// is refused ("Unknown option ...") before the file is read.
std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes);

// Where a previewed set puts its result: each line of the file in order, as its bytes before the
// set (the line and its break as the file holds them) and after it (the line as the set writes it,
// with its CR LF).
class LineChangeSink {
public:
    virtual ~LineChangeSink() = default;
    virtual void Line(std::string_view before, std::string_view after) = 0;
    // Forget every line given so far: they come again from the first.
    virtual void Restart() = 0;
};

// The same set, written nowhere: the same pass over the file, with the same errors and the same
// result, hands every line to `sink` instead of to a new file.
std::vector<std::string> PreviewProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    LineChangeSink& sink);

} // namespace optswitch
