// SPDX-License-Identifier: MIT
#include "core/config_location.h"

#include "core/system/file_system.h"
#include "core/system/paths.h"
#include "core/system/user_folder.h"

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

std::string FirstRunHelp(const ConfigSearch& search, const ConfigLocation& location)
{
    if (location.found)
        return {};
    std::string text = "config.ini was looked for in:";
    for (const auto& folder : location.lookedIn)
        text += "\n  " + folder;
    if (search.dirOption)
        return text;
    text += "\n\nTo start, put a config.ini";
    if (!search.userFolder.empty())
        text += " into " + search.userFolder + " or";
    text += " beside the program, or name its folder with --dir FOLDER.";
#ifdef OPTSWITCH_DEMO_FOLDER
    // The installed demo is read-only: it is looked at with --dir, and copied to be changed.
    text += "\nThe demo: optswitch --dir " OPTSWITCH_DEMO_FOLDER;
    if (!search.userFolder.empty())
        text += "\nThe demo as your own: mkdir -p " + search.userFolder + " && cp -r " OPTSWITCH_DEMO_FOLDER "/. "
            + search.userFolder;
#endif
    return text;
}

} // namespace optswitch
