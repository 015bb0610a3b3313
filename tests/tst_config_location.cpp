// SPDX-License-Identifier: MIT
#include "core/config.h"
#include "core/config_location.h"
#include "core/paths.h"
#include "core/whole_file_save.h"
#include "shown_values.h"
#include "system_differences.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;

namespace {

struct NoRows : OptionRowFactory {
    // This factory ignores every row, since these tests look only at paths, profiles and files.
    void CreateRow(int, const std::string&) override {}
};

// Folders named in a test row by a short word, made real under `base`. The --dir folder ("given",
// written without a separator at its end) ends in the system's own separator, as the paths made
// from it are joined.
std::string FolderFor(const std::string& base, const std::string& word)
{
    // An empty word gives an empty string, which is what the user folder is when the environment
    // names none.
    if (word.empty())
        return {};
    // For example, base "/t" gives "/t/given/" on POSIX and "/t/given\\" on Windows, while
    // "program" is "/t/program/" on both.
    return base + "/" + word + (word == "given" ? static_cast<char>(std::filesystem::path::preferred_separator) : '/');
}

Texts FoldersFor(const std::string& base, const Texts& words)
{
    Texts folders;
    for (const auto& word : words)
        folders.push_back(FolderFor(base, word));
    return folders;
}

// Folders: "program", "user" and "given" (the --dir folder); "-" for no --dir, and an empty user
// folder for an environment that names none.
struct LocateRow {
    const char* name;
    std::string dirOption;
    bool userFolderKnown;
    Texts holdingConfig;
    Texts holdingFolderNamedConfig;
    std::string expectedFolder;
    Texts expectedLookedIn;
    bool expectedFound;
};

} // namespace

TEST_CASE("where config.ini is looked for")
{
    // lookedIn lists the folders tried, in order, and stops at the first one holding a config.ini
    // file. When nothing is found, the program's folder is still the chosen folder. With --dir,
    // only that folder is looked in.
    const LocateRow rows[] = {
        {"a portable copy: the program's folder first", "-", true, {"program", "user"}, {}, "program", {"program"}, true},
        {"an installed program: the user's folder", "-", true, {"user"}, {}, "user", {"program", "user"}, true},
        {"nowhere: the program's folder, both named", "-", true, {}, {}, "program", {"program", "user"}, false},
        {"nowhere and no home: the program's folder alone", "-", false, {}, {}, "program", {"program"}, false},
        {"a folder named config.ini is not one", "-", true, {"user"}, {"program"}, "user", {"program", "user"}, true},
        {"--dir wins over both", "given", true, {"program", "user", "given"}, {}, "given", {"given"}, true},
        {"--dir is the only place looked in", "given", true, {"program", "user"}, {}, "given", {"given"}, false},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        TempFolder dir;
        const std::string base = dir.Path();
        // All three folders exist in every row, so the result depends only on where config.ini is
        // placed.
        for (const char* word : {"program", "user", "given"})
            MakeFolder(base + "/" + word);
        for (const auto& word : row.holdingConfig)
            WriteBytes(FolderFor(base, word) + "config.ini", "ROOT=\"P\\\"\r\n");
        for (const auto& word : row.holdingFolderNamedConfig)
            MakeFolder(FolderFor(base, word) + "config.ini");

        ConfigSearch search;
        search.programFolder = FolderFor(base, "program");
        // An empty user folder means the environment names none; the rows then expect only the
        // program's folder to be looked in.
        search.userFolder = row.userFolderKnown ? FolderFor(base, "user") : std::string();
        if (row.dirOption != "-")
            search.dirOption = base + "/" + row.dirOption; // no separator at the end

        const ConfigLocation location = LocateConfig(search);
        CHECK(location.folder == FolderFor(base, row.expectedFolder));
        CHECK(location.lookedIn == FoldersFor(base, row.expectedLookedIn));
        CHECK(location.found == row.expectedFound);
    }
}

TEST_CASE("paths that are absolute on every system, and those that are not")
{
    CHECK(IsAbsolutePath("Profiles\\") == false);
    // Neither a relative backslash path nor an empty string counts as absolute on any system.
    CHECK(IsAbsolutePath("") == false);
}

// A ROOT elsewhere on the disk is used as it stands: its profiles are listed, read and saved
// there; a relative ROOT stays below the configuration's folder.
TEST_CASE("an absolute ROOT holds the profiles")
{
    TempFolder dir;
    const std::string base = dir.Path();
    const std::string app = base + "/app/";
    const std::string elsewhere = base + "/elsewhere/Profiles/";
    // Near and Far hold different Sound values, so the applied state shows which tree was read.
    MakeFolder(app);
    MakeFolder(app + "Profiles/Near");
    WriteBytes(app + "Profiles/Near/Near.PLR", "Sound=\"0\"\r\n");
    MakeFolder(elsewhere + "Far");
    WriteBytes(elsewhere + "Far/Far.PLR", "Sound=\"1\"\nOther=\"x\"\n");

    // The absolute root runs first, then the relative one. Each pass rewrites config.ini before
    // loading it.
    for (const auto& [root, profile] : {std::pair {elsewhere, std::string("Far")}, std::pair {std::string("Profiles\\"), std::string("Near")}}) {
        WriteBytes(app + "config.ini", "ROOT=\"" + root + "\"\r\nOPTION=\"Sound,Hang\"\r\n");
        Configuration config;
        LoadConfiguration(config, app);
        NoRows rows;
        ScanConfiguration(config, rows);
        CHECK(ListProfiles(config) == Texts {profile});
        OptionStateList states(1);
        ApplyProfile(config, profile, states);
        // Far's file holds "1", so Sound is On; Near's holds "0", so it is Off.
        CHECK(states.StateOf(0) == (profile == "Far" ? OptionStateList::State::On : OptionStateList::State::Off));
    }

    WriteBytes(app + "config.ini", "ROOT=\"" + elsewhere + "\"\r\nOPTION=\"Sound,Hang\"\r\n");
    Configuration config;
    LoadConfiguration(config, app);
    NoRows rows;
    ScanConfiguration(config, rows);
    // The path is the root, then the profile's folder and its .PLR file. It is compared in the
    // SystemForm of the expectation, so the check holds on each system.
    CHECK(ProfileFilePath(config, "Far") == SystemForm(elsewhere + "Far\\Far.PLR"));
    OptionStateList states(1);
    states.SetOff(0);
    SaveProfile(config, "Far", states);
    // Only Sound's value changes: the Other line and the LF endings stay, in the file outside the
    // app folder.
    CHECK(ReadBytes(elsewhere + "Far/Far.PLR") == std::string("Sound=\"0\"\nOther=\"x\"\n"));
}
