// SPDX-License-Identifier: MIT
// The one main() of every test program built on doctest: runs the test cases, prints what failed,
// and exits non-zero when anything did.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
