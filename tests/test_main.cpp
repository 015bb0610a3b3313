// SPDX-License-Identifier: MIT
// The one main() of every test program built on doctest: runs the test cases, prints what failed,
// and exits non-zero when anything did.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/save/save_transaction.h"

namespace {

// These programs write a profile and save it at once, thousands of times: no save waits for the
// file to have been quiet for a while. The suites that are about that wait give their own timing,
// and the end-to-end tests run the programs as they are.
const bool NoQuietPeriod = [] {
    optswitch::SetDefaultSaveTiming({std::chrono::milliseconds(0), std::chrono::milliseconds(5000)});
    return true;
}();

} // namespace
