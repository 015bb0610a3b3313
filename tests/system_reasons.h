#pragma once

#include <string>

// The reasons the system gives for failures the tests bring about, as the program's error texts
// quote them: they differ between systems and, on Windows, with the user's language.

// Opening a file that is not there.
std::string NoSuchFileReason();
