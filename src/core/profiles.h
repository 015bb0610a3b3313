// SPDX-License-Identifier: MIT
#pragma once

#include "core/config.h"

#include <string>
#include <vector>

namespace optswitch {

// The profile names under the profile root (ProfileRoot), in a stable name order.
std::vector<std::string> ListProfiles(const Configuration& config);

// ProfileRoot + name + "\" + name + ".PLR", in the form the system opens. A name must be one
// folder name: an empty one, one holding "/", "\" or a NUL byte, or "." or "..", is refused with an error, so
// no text typed or pasted as a name reaches a file outside the profile root.
std::string ProfileFilePath(const Configuration& config, const std::string& name);

// Which slots of the option table the applied file had a line for, one entry per slot.
using SlotsWithLine = std::vector<bool>;

// Sets every slot whose key has a line in the profile's file: on when the last such line's value
// is "1", off otherwise. Slots without a line keep their state; the result tells them apart, so
// that a view can show that the file says nothing for them. On any failure no state changes.
SlotsWithLine ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states);

// Rewrites every line of the profile's file whose key is an option key as KEY="1" or KEY="0"
// from the state of the last slot with that key; every other line is written back as read, each
// line ending in CR LF. On any failure the file keeps its old content.
void SaveProfile(const Configuration& config, const std::string& name, const OptionStates& states);

// The lines a save would write into the profile file at `path`, computed without writing.
LineList RewrittenProfile(const std::string& path, const OptionTable& table, const OptionStates& states);

// The same two operations on a profile file given by its path.
SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states);
void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states);
// The same save, for a caller that already holds the file's save lock (FileLock).
void SaveLockedProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states);

} // namespace optswitch
