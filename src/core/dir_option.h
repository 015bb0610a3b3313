// SPDX-License-Identifier: MIT
#pragma once

// What the command lines of the window and of optswitch-cli share: the usage error, and the
// --dir FOLDER option that names the folder "config.ini" is read from.

#include <optional>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace optswitch {

// A command line that does not say what to do: the program prints its usage and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --dir FOLDER on a CLI11 parser, where it is the one option that takes a value.
class DirOption {
public:
    // Adds --dir to `parser`. Every --dir is taken, so that a second one is told as such.
    explicit DirOption(CLI::App& parser);
    DirOption(const DirOption&) = delete;
    DirOption& operator=(const DirOption&) = delete;

    // Parses the command line with `parser`. Throws UsageError with CLI11's words, or "--dir needs
    // a folder" for a --dir without its value.
    void Parse(CLI::App& parser, int argc, char* argv[]) const;

    // After Parse: the folder --dir named, or none. Throws UsageError when --dir is given twice or
    // names an empty folder.
    std::optional<std::string> Folder() const;

private:
    std::string folder_;
    CLI::Option* option_;
};

} // namespace optswitch
