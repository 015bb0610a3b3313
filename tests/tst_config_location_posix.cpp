// SPDX-License-Identifier: MIT
// Where the configuration is looked for on Linux and other POSIX systems.
#include "core/config_location.h"
#include "core/paths.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace optswitch;
using namespace testfiles;

namespace {

// Sets an environment variable (nothing: unsets it) for one test, and restores it at the end.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const std::optional<std::string>& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvironmentFor() { Set(old_); }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

struct UserFolderRow {
    const char* name;
    std::optional<std::string> configHome;
    std::optional<std::string> home;
    std::string expected;
};

} // namespace

TEST_CASE("the user's folder follows XDG_CONFIG_HOME, then HOME")
{
    const UserFolderRow rows[] = {
        {"XDG_CONFIG_HOME", "/cfg", "/home/u", "/cfg/optswitch/"},
        {"XDG_CONFIG_HOME with a separator", "/cfg/", "/home/u", "/cfg/optswitch/"},
        {"unset: ~/.config", std::nullopt, "/home/u", "/home/u/.config/optswitch/"},
        {"empty: ~/.config", "", "/home/u", "/home/u/.config/optswitch/"},
        {"relative, so ignored: ~/.config", "cfg", "/home/u", "/home/u/.config/optswitch/"},
        {"no home at all", std::nullopt, std::nullopt, ""},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const EnvironmentFor configHome("XDG_CONFIG_HOME", row.configHome);
        const EnvironmentFor home("HOME", row.home);
        CHECK(UserConfigFolder() == row.expected);
    }
}

TEST_CASE("absolute paths on POSIX systems")
{
    CHECK(IsAbsolutePath("/srv/Profiles/") == true);
    INFO("a backslash or a drive letter is a name below the folder");
    CHECK(IsAbsolutePath("\\Profiles\\") == false);
    CHECK(IsAbsolutePath("C:\\Profiles\\") == false);
}

// The help beneath the window's start-up message: where config.ini was looked for, and on a first
// run (no --dir) how to start: the per-user folder, --dir, the installed demo.
TEST_CASE("the first-run help")
{
    struct Row {
        const char* name;
        std::optional<std::string> dirOption; // a word: "given"
        bool configInProgramFolder;
        std::vector<std::string> lines; // how the help begins; "  WORD" is that folder
        bool howToStart;
    };
    const Row rows[] = {
        {"found: no help", std::nullopt, true, {}, false},
        {"first run: both folders, how to start", std::nullopt, false, {"config.ini was looked for in:", "  program", "  user"}, true},
        {"--dir: only that folder, no advice", "given", false, {"config.ini was looked for in:", "  given"}, false},
    };
    for (const auto& row : rows) {
        INFO(row.name);
        TempFolder dir;
        const std::string base = dir.Path() + "/";
        for (const char* word : {"program", "user", "given"})
            MakeFolder(base + word);
        // The demo as an install puts it: beside the program's folder, under share/.
        MakeFolder(base + "share");
        MakeFolder(base + "share/optswitch");
        MakeFolder(base + "share/optswitch/demo");
        WriteBytes(base + "share/optswitch/demo/config.ini", "ROOT=\"Profiles\\\"\r\n");
        if (row.configInProgramFolder)
            WriteBytes(base + "program/config.ini", "ROOT=\"P\\\"\r\n");
        ConfigSearch search;
        search.programFolder = base + "program/";
        search.userFolder = base + "user/";
        if (row.dirOption)
            search.dirOption = base + *row.dirOption + "/";

        const std::string help = FirstRunHelp(search, LocateConfig(search));
        std::string expected;
        for (const auto& line : row.lines)
            expected += (expected.empty() ? "" : "\n") + (line.rfind("  ", 0) == 0 ? "  " + base + line.substr(2) + "/" : line);
        CHECK(help.substr(0, expected.size()) == expected);
        CHECK((help.find("To start") != std::string::npos) == row.howToStart);
        if (row.howToStart) {
            CHECK(help.find("put a config.ini into " + search.userFolder) != std::string::npos);
            CHECK(help.find("--dir FOLDER") != std::string::npos);
            // The demo is offered as a copy into the user's folder, where saves work; not to be
            // opened where it is installed, read-only to a user.
            const std::string demo = base + "share/optswitch/demo";
            CHECK(help.find("\nThe demo as your own: mkdir -p " + search.userFolder + " && cp -r " + demo + "/. " + search.userFolder)
                != std::string::npos);
            CHECK(help.find("--dir " + demo) == std::string::npos);
        }
        if (row.lines.empty())
            CHECK(help.empty());
    }
}

// A program whose install holds no demo (run from its build folder) names none.
TEST_CASE("the first-run help names only a demo that is there")
{
    TempFolder dir;
    const std::string base = dir.Path() + "/";
    MakeFolder(base + "program");
    ConfigSearch search;
    search.programFolder = base + "program/";
    search.userFolder = base + "user/";
    const std::string help = FirstRunHelp(search, LocateConfig(search));
    CHECK(help.find("To start") != std::string::npos);
    CHECK(help.find("demo") == std::string::npos);
}
