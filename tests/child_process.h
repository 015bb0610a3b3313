// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

// Runs a piece of a test in a forked child, so that a resource limit or a dropped privilege
// affects only that piece. The child's return value (0 = success) becomes its exit status.
namespace childprocess {

struct Outcome {
    bool exited = false;
    int status = -1;    // exit status when exited
    int signal = 0;     // the signal that ended it, when one did
    std::string output; // what the child wrote to its message pipe
};

// `body` gets a function that records a message for the parent (say, an error text).
Outcome Run(const std::function<int(const std::function<void(const std::string&)>&)>& body);

// The user id and group id of "nobody", for tests of permissions that the superuser ignores.
constexpr unsigned NobodyId = 65534;

} // namespace childprocess
