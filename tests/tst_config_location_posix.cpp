// Where the configuration is looked for on Linux and other POSIX systems.
#include "core/config_location.h"
#include "core/system/paths.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace optswitch;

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
        INFO(row.name);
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
