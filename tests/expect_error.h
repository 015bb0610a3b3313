#pragma once

#include "core/system/errors.h"

#include <doctest/doctest.h>

#include <string>

// Checks that `action` throws the program's Error with exactly the text `expected`.
template <class Action>
void ExpectError(Action&& action, const std::string& expected)
{
    try {
        action();
        FAIL_CHECK("no error; expected: " << expected);
    } catch (const optswitch::Error& error) {
        CHECK(std::string(error.what()) == expected);
    }
}
