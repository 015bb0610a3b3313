// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The profile box as a screen reader meets it: a combo box named by its accessible name
// ("Profile"), whose value is the entry it shows, holding the list of entries and its field. (Qt's
// own combo box on Linux gives the shown entry as the name, so a screen reader never said what the
// box is for.) A factory for QAccessible::installFactory; it answers for ProfileBox only.
QAccessibleInterface* ProfileBoxAccessible(const QString& className, QObject* object);
