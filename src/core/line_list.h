// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace optswitch {

// An ordered list of byte-string lines, duplicates allowed.
using LineList = std::vector<std::string>;

// Reads every line of a file (see LineReader for where lines end).
// Throws "Cannot open file ..." when the file cannot be read.
LineList LoadLineList(const std::string& path);

// Replaces the file's whole content by every line followed by CR LF, atomically where the
// folder allows it (see FileReplacement).
void SaveLineList(const std::string& path, const LineList& lines);

} // namespace optswitch
