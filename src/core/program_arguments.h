// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace optswitch {

// The program's command-line arguments as UTF-8 byte strings. On POSIX they are argv as given; on
// Windows argv holds them in the ANSI code page, which cannot hold every name, so they are taken
// from the wide command line instead. Count() and Values() stand in for argc and argv.
class ProgramArguments {
public:
    ProgramArguments(int argc, char* argv[]);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int Count() const { return static_cast<int>(texts_.size()); }
    char** Values() { return values_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> values_; // into texts_, ending in nullptr as argv does
};

} // namespace optswitch
