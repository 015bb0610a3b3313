// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace optswitch {

// A panel that scrolls its child windows: its scroll bars appear once the content set with
// SetScrollBoxContent reaches past its client area, and the view follows a dragged thumb at once.
// The mouse wheel scrolls it too.
HWND CreateScrollBox(HWND parent, int id, int left, int top, int width, int height);

// The size of what the panel's children cover, in pixels, measured from the panel's top left
// corner when it is scrolled to its start.
void SetScrollBoxContent(HWND scrollBox, int width, int height);

// How far the panel is scrolled, in pixels, so that a new child can be placed where it belongs.
POINT ScrollBoxOffset(HWND scrollBox);

// Scrolls the panel just far enough that its direct child `child` lies in view, its top left
// corner first when it is larger than the view.
void ScrollIntoView(HWND scrollBox, HWND child);

} // namespace optswitch
