// SPDX-License-Identifier: MIT
#pragma once
// The window's design, drawn alike by the Qt view and the Win32 view: captions, and positions and
// sizes in pixels at 96 pixels per inch, each relative to its parent's client area.

namespace optswitch::design {

struct Box {
    int left;
    int top;
    int width;
    int height;
};

// Captions (UTF-8).
inline constexpr const char* Title = "Config";
inline constexpr const char* UnsavedTitle = "Config *"; // unsaved clicks
inline constexpr const char* SaveCaption = "Ment\xc3\xa9s";
inline constexpr const char* LogCaption = "LOG";
inline constexpr const char* OnCaption = "Be";
inline constexpr const char* OffCaption = "Ki";
inline constexpr const char* ProfilesName = "Profile"; // the profile box's accessible name

// The window: where it opens and the size of its client area.
inline constexpr int WindowLeft = 198;
inline constexpr int WindowTop = 199;
inline constexpr int ClientWidth = 553;
inline constexpr int ClientHeight = 289;
inline constexpr int FontPixels = 11;

inline constexpr Box Profiles {8, 8, 433, 21};
inline constexpr Box Button1 {448, 8, 97, 21};
inline constexpr Box SB {8, 40, 537, 177};
inline constexpr Box GroupBox1 {8, 224, 537, 57};
inline constexpr Box Log {8, 16, 521, 33}; // inside GroupBox1

// An option row: its frame in SB (row n lies RowHeight * n below the first), and the two buttons
// inside the frame.
inline constexpr int RowLeft = 10;
inline constexpr int RowTop = 10;
inline constexpr int RowWidth = 400;
inline constexpr int RowHeight = 40;
inline constexpr Box OnButton {10, 20, 113, 17};
inline constexpr Box OffButton {200, 20, 113, 17};

} // namespace optswitch::design
