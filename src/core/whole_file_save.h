// SPDX-License-Identifier: MIT
#pragma once

// The save of every option line at once: each line whose key is an option key is rewritten as
// KEY="1" or KEY="0" from the state of the last slot with that key, every other line is written
// back as read, each line ending in CR LF. The programs save with SetProfileFileKeys; this is the
// reference the tests, the fuzz targets and the benchmark hold the one-pass set against.

#include "core/config.h"
#include "core/line_list.h"
#include "core/profile_store.h"

#include <string>

namespace optswitch {

class SaveTransaction;

// On any failure the file keeps its old content.
void SaveProfile(const Configuration& config, const std::string& name, const OptionStates& states,
    SaveObserver& observer = NoticesToStandardError());
void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states,
    SaveObserver& observer = NoticesToStandardError());
// The same save inside a transaction that the caller holds (its lock taken).
void SaveProfileFile(SaveTransaction& save, const OptionTable& table, const OptionStates& states);

// The lines a save would write into the profile file at `path`, computed without writing.
LineList RewrittenProfile(const std::string& path, const OptionTable& table, const OptionStates& states);

} // namespace optswitch
