// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch::files {

// Windows locks byte ranges, and a locked range cannot be read through another handle, not even
// by this process. The save lock therefore covers one byte far past the end of any profile file:
// this is its offset's high half, the low half being 0. The lock stays with the file when a
// replacement moves it to its backup name.
constexpr unsigned long SaveLockOffsetHigh = 0x7fffffff;

// After ReplaceFile failed with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 the old file is under the
// backup name and the new one still under its temporary name, and nothing is under the file's
// own name. This puts the new file in place, or failing that the old one back; true when the new
// one is in place. When neither can be moved, `reason` gets where the old content is. Wide paths.
bool FinishHalfReplacement(const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup,
    std::string& reason);

} // namespace optswitch::files
