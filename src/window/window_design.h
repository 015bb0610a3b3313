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
inline constexpr const char* ProfileBoxName = "Profile"; // the profile box's accessible name

// The window: where it opens and the size of its client area.
inline constexpr int WindowLeft = 198;
inline constexpr int WindowTop = 199;
inline constexpr int ClientWidth = 553;
inline constexpr int ClientHeight = 289;
inline constexpr int FontPixels = 11;

// The controls: the profile box, the save button, the option panel (the scrolled rows), and the
// log frame with the log list inside it.
inline constexpr Box ProfileBox {8, 8, 433, 21};
inline constexpr Box SaveButton {448, 8, 97, 21};
inline constexpr Box OptionPanel {8, 40, 537, 177};
inline constexpr Box LogFrame {8, 224, 537, 57};
inline constexpr Box LogList {8, 16, 521, 33}; // inside LogFrame

// An option row: its frame in the option panel (row n lies RowHeight * n below the first), and the
// two buttons inside the frame.
inline constexpr int RowLeft = 10;
inline constexpr int RowTop = 10;
inline constexpr int RowWidth = 400;
inline constexpr int RowHeight = 40;
inline constexpr Box OnButton {10, 20, 113, 17};
inline constexpr Box OffButton {200, 20, 113, 17};

// The names by which tests and probes find the controls: the Qt controls' object names, and the
// Win32 window's class name.
namespace object_name {
inline constexpr const char* ProfileBox = "profileBox";
inline constexpr const char* SaveButton = "saveButton";
inline constexpr const char* OptionPanel = "optionPanel";
inline constexpr const char* LogFrame = "logFrame";
inline constexpr const char* LogList = "logList";
inline constexpr const char* Win32WindowClass = "optswitch.MainWindow";
} // namespace object_name

} // namespace optswitch::design
