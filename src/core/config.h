#pragma once

#include "core/option_table.h"
#include "core/lines/line_list.h"

#include <string>
#include <string_view>

namespace optswitch {

// What "config.ini" declares: the profile root and the options.
struct Configuration {
    std::string AppDir;      // the program's folder, ending in a separator
    LineList ConfigLines;    // the lines of "config.ini", in file order
    std::string RootDir;     // the value of the last ROOT line, as written
    LineList OptionNames;    // each OPTION line's whole quoted text, for the start-up log
    OptionTable Options;
};

// Sets AppDir and reads AppDir + "config.ini" into ConfigLines.
// Throws "Cannot open file ..." when it is missing or unreadable.
void LoadConfiguration(Configuration& config, const std::string& appDir);

// Fills RootDir, OptionNames and the option table from ConfigLines, asking `rows` to build each
// option's row as its line is read. OPTION lines beyond the table's capacity are ignored.
void ScanConfiguration(Configuration& config, OptionRowFactory& rows);

// The folder that holds the profiles: RootDir as it stands when it is an absolute path (a ROOT
// elsewhere on the disk), else AppDir + RootDir, joined with nothing between them.
std::string ProfileRoot(const Configuration& config);

// The caption of an OPTION line's row: "CAPTION (KEY)".
std::string OptionCaption(std::string_view optionLine);

} // namespace optswitch
