// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch::files {

// After ReplaceFile failed with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 the old file is under the
// backup name and the new one still under its temporary name, and nothing is under the file's
// own name. This puts the new file in place, or failing that the old one back; true when the new
// one is in place. When neither can be moved, `reason` gets where the old content is. Wide paths.
bool FinishHalfReplacement(const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup,
    std::string& reason);

} // namespace optswitch::files
