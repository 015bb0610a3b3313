#pragma once

#include "core/option_table.h"

#include <string>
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

} // namespace optswitch
