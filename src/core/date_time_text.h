// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>

namespace optswitch {

// A date and time as the user's locale writes it (on POSIX LC_TIME; on Windows the regional
// settings, in UTF-8): the short date, a space and the long time; the space and the time are left
// out when hour, minute and second are all zero.
std::string DateTimeText(const std::tm& moment);

// The current local date and time as DateTimeText.
std::string NowText();

} // namespace optswitch
