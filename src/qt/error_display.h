// SPDX-License-Identifier: MIT
#pragma once

#include "window/default_error_text.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace optswitch {

// Shows a modal message box with the error icon and a single OK button, owned by `owner`; the
// text is shown as plain text.
void ShowErrorBox(QWidget* owner, const QString& caption, const QString& text);

// What the program shows for an error that ends an event handler: the error icon, the
// application's title as caption, and the error's text with a "." added when its last character
// sorts after ".".
void ShowDefaultError(QWidget* owner, const std::string& errorText);

// The application's title, which captions the program's message boxes: the program file's name up
// to its first ".", every letter after the first in lower case.
QString ApplicationTitleText();

// Tests replace the modal box with a recorder of (caption, text); an empty function restores it.
using ErrorBoxRecorder = std::function<void(const QString& caption, const QString& text)>;
void SetErrorBoxRecorder(ErrorBoxRecorder recorder);

} // namespace optswitch
