// SPDX-License-Identifier: MIT
// Where the configuration is looked for on Windows.
#include "core/paths.h"

#include <doctest/doctest.h>

using namespace optswitch;

TEST_CASE("absolute paths on Windows")
{
    CHECK(IsAbsolutePath("C:\\Games\\Profiles\\") == true);
    CHECK(IsAbsolutePath("d:/Profiles/") == true);
    CHECK(IsAbsolutePath("\\\\server\\share\\Profiles\\") == true);
    CHECK(IsAbsolutePath("//server/share/") == true);
    INFO("one backslash: below the folder");
    CHECK(IsAbsolutePath("\\Profiles\\") == false);
}
