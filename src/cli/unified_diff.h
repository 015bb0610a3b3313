#pragma once

#include "core/lines/line_list.h"

#include <string>
#include <string_view>

namespace optswitch::cli {

// The unified diff (three lines of context) that takes a profile file from its bytes `before` to
// what a save writes: `after`, the same lines rewritten, each ending in CR LF. The diff is exact:
// its lines are the file's lines as patch tools split them (at LF), with every CR kept and a last
// line without LF marked "\ No newline at end of file", so `patch` or `git apply` turns a copy of
// the file into exactly the bytes of the save. Empty when the bytes would not change.
// Throws when `after` does not have one line for each line of `before`.
std::string UnifiedDiff(std::string_view before, const LineList& after, const std::string& label);

} // namespace optswitch::cli
