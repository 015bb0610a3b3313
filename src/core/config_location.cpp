// SPDX-License-Identifier: MIT
#include "core/config_location.h"

#include "core/system/file_system.h"
#include "core/paths.h"
#include "core/system/user_folder.h"

#include <string_view>

namespace optswitch {

namespace {

std::string WithSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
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

std::string FirstRunAdvice(const ConfigSearch& search, const std::string& program)
{
    std::string text = "To start, put a config.ini";
    if (!search.userFolder.empty())
        text += " into " + search.userFolder + " or";
    text += " beside the program, or name its folder with --dir FOLDER.";
#ifdef OPTSWITCH_DEMO_FROM_PROGRAM
    // The demo installed with the program, found from where the program is (a package puts it in
    // /usr/share, a build from source in /usr/local/share or its own prefix). It is read-only: it
    // is looked at with --dir, and copied to be changed. Not named where it is not there.
    const std::string demo = InstalledDemoFolder(search.programFolder);
    if (!demo.empty()) {
        text += "\nThe demo: " + program + " --dir " + demo;
        if (!search.userFolder.empty())
            text += "\nThe demo as your own: mkdir -p " + search.userFolder + " && cp -r " + demo + "/. " + search.userFolder;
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
