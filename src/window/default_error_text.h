// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// The text the default error display shows for an error's text: a "." is added when the last
// character sorts after ".".
std::string DefaultErrorText(const std::string& errorText);

} // namespace optswitch
