// SPDX-License-Identifier: MIT
#pragma once

#include "core/errors.h"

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

// Checks that `action` throws the program's Error whose text begins with `prefix` (the rest is the
// system's reason, in its own words).
template <class Action>
void ExpectErrorStartingWith(Action&& action, const std::string& prefix)
{
    try {
        action();
        FAIL_CHECK("no error; expected: " << prefix << "...");
    } catch (const optswitch::Error& error) {
        const std::string text = error.what();
        INFO("the error: " << text);
        CHECK(text.compare(0, prefix.size(), prefix) == 0);
    }
}
