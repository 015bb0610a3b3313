// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace optswitch {

// The profile box as accessibility clients (screen readers, automation) see it: the system's own
// object for a combo box, but named "Profile" with the entry it shows as its value. The system's
// object would give the entry as the name and no value, so a screen reader read "Anna, combo box"
// and never said what the box is for.
//
// Call from the box's window procedure for WM_GETOBJECT: returns the answer for the box's client
// object, or 0 where the system's default answer stands (another object id, or no object made).
LRESULT AnswerProfileBoxObject(HWND box, WPARAM wParam, LPARAM lParam);

} // namespace optswitch
