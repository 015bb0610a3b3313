// SPDX-License-Identifier: MIT
#include "core/config_location.h"

#include "core/system/file_system.h"
#include "core/paths.h"
#include "core/system/user_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace optswitch {

namespace {

// The folder with the system's own separator at its end when it has none, so that the paths
// made from it read as one on Windows ("Z:\\x\\config.ini", not "Z:\\x/config.ini").
std::string WithSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += static_cast<char>(std::filesystem::path::preferred_separator);
    return folder;
}

bool HoldsConfig(const std::string& folder)
{
    const files::FileFacts facts = files::Inspect(NativePath(folder + "config.ini"));
    return facts.exists && !facts.isFolder;
}

#ifdef OPTSWITCH_DEMO_FROM_PROGRAM
// The installed demo folder, reached from the program's folder by the path between the install's
// program and data folders ("../share/optswitch/demo"), written without the "..". Empty when it
// holds no config.ini.
std::string InstalledDemoFolder(const std::string& programFolder)
{
    std::string folder = programFolder;
    std::string_view rest = OPTSWITCH_DEMO_FROM_PROGRAM;
    while (rest.substr(0, 3) == "../") {
        folder.pop_back(); // the closing separator
        const auto cut = folder.find_last_of('/');
        if (cut == std::string::npos)
            return {};
        folder.erase(cut + 1);
        rest.remove_prefix(3);
    }
    folder += rest;
    return HoldsConfig(WithSeparator(folder)) ? folder : std::string();
}
#endif

} // namespace

ConfigLocation LocateConfig(const ConfigSearch& search)
{
    ConfigLocation location;
    if (search.dirOption) {
        location.folder = WithSeparator(*search.dirOption);
        location.lookedIn = {location.folder};
        location.found = HoldsConfig(location.folder);
        return location;
    }
    location.lookedIn.push_back(search.programFolder);
    if (HoldsConfig(search.programFolder)) {
        location.folder = search.programFolder;
        location.found = true;
        return location;
    }
    if (!search.userFolder.empty()) {
        location.lookedIn.push_back(search.userFolder);
        if (HoldsConfig(search.userFolder)) {
            location.folder = search.userFolder;
            location.found = true;
            return location;
        }
    }
    location.folder = search.programFolder;
    return location;
}

ConfigSearch DefaultConfigSearch(std::optional<std::string> dirOption)
{
    return {std::move(dirOption), ProgramFolder(), UserConfigFolder()};
}

std::string UserConfigFolder()
{
    // The folder's own separator, so that a Windows path reads as one.
    const std::string settings = UserSettingsFolder();
    return settings.empty() ? std::string() : settings + "optswitch" + settings.back();
}

std::string NotFoundText(const ConfigLocation& location)
{
    if (location.found || location.lookedIn.size() < 2)
        return {};
    std::string text = "config.ini is in none of these folders:";
    for (std::size_t i = 0; i < location.lookedIn.size(); ++i)
        text += (i ? ", \"" : " \"") + location.lookedIn[i] + "\"";
    return text;
}

#ifdef OPTSWITCH_DEMO_FROM_PROGRAM
namespace {

// `word` as one word of a POSIX shell's command line: as it stands when it holds only characters
// that the shell takes literally, else in single quotes.
std::string ShellWord(const std::string& word)
{
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+:@%,=", c);
    });
    if (plain)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace
#endif

std::string FirstRunAdvice(const ConfigSearch& search, const std::string& program)
{
    std::string text = "To start, put a config.ini";
    if (!search.userFolder.empty())
        text += " into " + search.userFolder + " or";
    text += " beside the program, or name its folder with --dir FOLDER.";
#ifdef OPTSWITCH_DEMO_FROM_PROGRAM
    // The demo installed with the program, found from where the program is (a package puts it in
    // /usr/share, a build from source in /usr/local/share or its own prefix). It is read-only to a
    // user, whose every save there fails: what is offered is the copy into the user's folder, where
    // the program then finds it without --dir. Not named where it is not there.
    const std::string demo = InstalledDemoFolder(search.programFolder);
    if (!demo.empty()) {
        if (!search.userFolder.empty())
            text += "\nThe demo as your own: mkdir -p " + ShellWord(search.userFolder) + " && cp -r " + ShellWord(demo + "/.") + " "
                + ShellWord(search.userFolder);
        else
            text += "\nThe demo, to look at (it cannot be saved where it is): " + program + " --dir " + ShellWord(demo);
    }
#else
    (void)program;
#endif
    return text;
}

std::string FirstRunHelp(const ConfigSearch& search, const ConfigLocation& location)
{
    if (location.found)
        return {};
    std::string text = "config.ini was looked for in:";
    for (const auto& folder : location.lookedIn)
        text += "\n  " + folder;
    if (search.dirOption)
        return text;
    return text + "\n\n" + FirstRunAdvice(search, "optswitch");
}

} // namespace optswitch
