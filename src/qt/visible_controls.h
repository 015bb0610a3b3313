// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The text with each control character replaced by its visible picture (VisibleCharacter).
QString VisibleControls(QString text);
