// SPDX-License-Identifier: MIT
#pragma once

// A program folder for the window's tests: config.ini and the profile folders beside it, in a
// fresh temporary folder, as the window finds them at start-up.

#include "system_differences.h"
#include "temp_folder.h"
#include "test_files.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testfiles {

// config.ini with a root and three options, one of them with a caption that keeps its space.
inline const std::string ThreeOptions = "ROOT=\"Profiles\\\"\r\n"
                                        "OPTION=\"AutoSave,Automatikus ment\xc3\xa9s\"\r\n"
                                        "; a comment\r\n"
                                        "OPTION=\"Sound, Hang\"\r\n"
                                        "OPTION=\"Music,Zene\"\r\n";

// Profiles by name and their files' bytes; std::nullopt: the folder without its file.
using ProfileFiles = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramFolder {
    TempFolder folder;
    std::string appDir = folder.Path() + "/";

    // Writes config.ini holding `config`, and the given profiles under "Profiles".
    void Make(const ProfileFiles& profiles, const std::string& config = ThreeOptions) const
    {
        Config(config);
        for (const auto& [name, bytes] : profiles)
            if (bytes)
                Profile(name, *bytes);
            else
                MakeFolder(appDir + "Profiles/" + name);
    }

    void Config(const std::string& bytes) const { WriteBytes(appDir + "config.ini", bytes); }
    // The profile's file as the program names it (the root, the folder and the file joined by
    // backslashes), in the system's own form.
    std::string ProfileFile(const std::string& name) const
    {
        return SystemForm(appDir + "Profiles\\" + name + "\\" + name + ".PLR");
    }
    void Profile(const std::string& name, const std::string& bytes) const
    {
        MakeFolder(appDir + "Profiles/" + name);
        WriteBytes(ProfileFile(name), bytes);
    }
};

} // namespace testfiles
