#pragma once

#include "core/system/errors.h"

#include <QtTest>

#include <string>

// Checks that `action` throws the program's Error with exactly the text `expected`.
template <class Action>
void ExpectError(Action&& action, const std::string& expected)
{
    try {
        action();
        QFAIL(("no error; expected: " + expected).c_str());
    } catch (const optswitch::Error& error) {
        QCOMPARE(QByteArray(error.what()), QByteArray::fromStdString(expected));
    }
}
