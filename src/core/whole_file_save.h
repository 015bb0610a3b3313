// SPDX-License-Identifier: MIT
#pragma once

// The save of every option's state at once: each option line that does not already read as the
// state of the last slot with its key is rewritten as KEY="1" or KEY="0", keeping its line break;
// every other byte stays as it is, and a save that changes no line writes nothing. The programs
// save with SetProfileFileKeys, which changes only the keys it is given; this is the save the
// tests, the fuzz targets and the benchmark drive with whole tables of states.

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

} // namespace optswitch
