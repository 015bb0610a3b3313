#pragma once

#include "platform/line_list.h"

#include <string>

namespace optswitch::cli {

// A unified diff (three lines of context) between two versions of a file that have the same
// number of lines, as a save leaves a profile file: lines are rewritten, never added or removed.
// Empty when no line differs.
std::string UnifiedDiff(const LineList& before, const LineList& after, const std::string& label);

} // namespace optswitch::cli
