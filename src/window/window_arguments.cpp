// SPDX-License-Identifier: MIT
#include "window/window_arguments.h"
#include "optswitch_version.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>
#include <vector>

namespace optswitch {

namespace {

// The options Qt takes for itself (its application classes and its X11 and other platforms),
// with one dash or two, as "-name value" or "-name=value".
constexpr std::array<std::string_view, 24> QtOptionsWithValue {"platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "name", "title", "visual",
    "geometry", "style", "stylesheet", "fn", "font", "bg", "background", "fg", "foreground", "btn", "button",
    "inputstyle"};
constexpr std::array<std::string_view, 8> QtFlags {"reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger",
    "im", "testability"};

// Throws WindowUsageError for the first word that is neither ours nor one of Qt's options: it is
// told before the toolkit starts, which needs a display and ends the program without one.
void CheckLeftForQt(const std::vector<std::string>& words)
{
    // Inside the loop, i is bumped once more to step over a separate value, so that value is never
    // checked as an option.
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view name = words[i];
        // One character, or no leading dash, is no option: "-" alone or "xcb" without its option
        // fails here.
        if (name.size() < 2 || name[0] != '-')
            throw WindowUsageError("The following argument was not expected: " + words[i]);
        // One dash or two alike: "--display" and "-display" both look up "display".
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        // Only the part before the first "=" is the name: "-platform=xcb" looks up "platform" and
        // takes no further word.
        const auto equals = name.find('=');
        const bool valueJoined = equals != std::string_view::npos;
        name = name.substr(0, equals);
        const auto among = [name](const auto& names) { return std::find(names.begin(), names.end(), name) != names.end(); };
        if (among(QtOptionsWithValue)) {
            // A separate value is skipped unread, even one starting with "-"; an option given as
            // the last word simply ends the loop.
            if (!valueJoined)
                ++i; // its value, whatever it looks like
        } else if (!among(QtFlags)) {
            // The message shows the word as typed, dashes and any "=value" included.
            throw WindowUsageError("The following argument was not expected: " + words[i]);
        }
    }
}

} // namespace

// Ends in a line break, as every EarlyAnswer text must; printed alone after a usage error, or
// before the help.
const char* const WindowUsage = R"(usage:
  optswitch [--dir FOLDER]
  optswitch --help | --version
)";

// Starts with a line break, so after WindowUsage it leaves one blank line.
const char* const WindowHelp = R"(
optswitch shows the profiles of a folder in one window: choose a profile in the box, switch each
declared option with "Be" (on) and "Ki" (off), and "Mentés" writes the choices into the profile's
file, rewriting only the declared option lines.

Options:
  --dir FOLDER      read "config.ini" from FOLDER; no other place is looked in.
  -h, --help, /?    print this help and exit.
  --version         print the version and exit.

Where config.ini is read from:
  Without --dir, from the program's own folder when it holds a "config.ini" (a portable copy
  kept beside the files it switches), else from the per-user folder when that holds one:
  $XDG_CONFIG_HOME/optswitch/ (by default ~/.config/optswitch/), on Windows
  %APPDATA%\optswitch\. When no folder holds one, the window says "A
  config.ini fájl hiányzik, vagy nem olvasható!" and standard error names every folder looked
  in.

  The ROOT line of "config.ini" names the folder of the profiles: an absolute path (/...) is
  used as it stands, anything else is taken below the folder that holds "config.ini"; a
  separator is added when it does not end in one.

Exit status: 0 when the window was closed; 1 when start-up failed; 2 a usage error.
)";

WindowArguments ParseWindowArguments(int argc, char* argv[], bool passUnknown)
{
    WindowArguments arguments;
    std::vector<std::string> left; // for Qt, in their order
    // Starts at 1, past the program's own name; a repeated flag only sets it again.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (TakeDirOption(argc, argv, i, arguments.dir))
            continue;
        // "/?" as Windows programs take it, on every system (no option begins with "/").
        if (word == "-h" || word == "--help" || word == "/?")
            arguments.help = true;
        else if (word == "--version")
            arguments.version = true;
        else
            left.emplace_back(word);
    }
    // Without passUnknown even "-platform xcb" fails, named by the first leftover word; with it,
    // only words Qt would not take.
    if (passUnknown)
        CheckLeftForQt(left);
    else if (!left.empty())
        throw WindowUsageError("The following argument was not expected: " + left.front());
    return arguments;
}

std::optional<EarlyAnswer> AnswerWindowArguments(int argc, char* argv[], bool passUnknown, WindowArguments& arguments)
{
    try {
        // A throw leaves `arguments` as it was: help or version met before the bad word are
        // dropped with it.
        arguments = ParseWindowArguments(argc, argv, passUnknown);
    } catch (const WindowUsageError& error) {
        // A usage error wins over help: "--help junk" exits with status 2, the usage on standard
        // error.
        return EarlyAnswer {2, std::string("optswitch: ") + error.what() + "\n" + WindowUsage, true};
    }
    // Help comes before version: both given print the help alone.
    if (arguments.help)
        return EarlyAnswer {0, std::string(WindowUsage) + WindowHelp, false};
    if (arguments.version)
        return EarlyAnswer {0, std::string("optswitch ") + OPTSWITCH_VERSION + "\n", false};
    // Nothing to answer: the window is to open with the arguments as read.
    return std::nullopt;
}

std::optional<int> ReadWindowArguments(int argc, char* argv[], bool passUnknown, WindowArguments& arguments)
{
    const std::optional<EarlyAnswer> answer = AnswerWindowArguments(argc, argv, passUnknown, arguments);
    if (!answer)
        return std::nullopt;
    (answer->isError ? std::cerr : std::cout) << answer->text << std::flush;
    return answer->status;
}

} // namespace optswitch
