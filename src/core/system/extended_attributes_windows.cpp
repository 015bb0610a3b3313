// SPDX-License-Identifier: MIT
#include "core/system/extended_attributes.h"

namespace optswitch::files {

bool GiveExtendedAttributes(int, const std::string&, std::string&)
{
    // ReplaceFileW gives the replacement the old file's ACL, its other security settings and its
    // alternate data streams when PutInPlace swaps the two files; nothing to copy beforehand.
    return true;
}

} // namespace optswitch::files
