// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

// Text from files and folder names as the window shows it: the core's bytes for the screen
// (core/text/screen_text.h) as a QString. Only what is shown: files are always reached by the
// bytes themselves.
QString ShownText(const std::string& bytes);

// The same, from a given Windows code page.
QString ShownText(const std::string& bytes, int codePage);
