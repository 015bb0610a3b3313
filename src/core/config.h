// SPDX-License-Identifier: MIT
#pragma once

#include "core/option_table.h"
#include "core/line_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// What "config.ini" declares: the profile root and the options.
struct Configuration {
    std::string AppDir;   // the folder of "config.ini", ending in a separator
    LineList ConfigLines; // the lines of "config.ini", in file order
    std::string RootDir;  // the value of the last ROOT line, as written
    LineList OptionNames; // each OPTION line's whole quoted text, for the start-up log
    OptionTable Options;
    std::vector<std::string> KeysPastCapacity; // the keys of OPTION lines past the table's capacity
};

// Sets AppDir and reads AppDir + "config.ini" into ConfigLines (see ReadConfigLines: a byte-order
// mark is skipped, UTF-16 is read as text). Throws "Cannot open file ..." when it is missing or
// unreadable.
void LoadConfiguration(Configuration& config, const std::string& appDir);

// Fills RootDir, OptionNames and the option table from ConfigLines, asking `rows` to build each
// option's row as its line is read. Returns a warning for every line that is most likely a typo,
// each naming its line ("config.ini line 4: ..."), for the window's log and the CLI's standard
// error:
// - an OPTION line with an empty key is left out (its key would match every blank profile line),
//   and so is one without double quotes;
// - "option" or "Root" (OPTION and ROOT in another letter case) are not read;
// - an OPTION line without a comma (its key runs to the end of the line, closing quote included),
//   or whose key holds a double quote, has a space before or after it, or holds "=" (neither
//   ever matches a profile line), is kept as written;
// - a file saved as UTF-16 without its byte-order mark (NUL bytes between the letters) is said
//   once, on the first line that shows it;
// - a key declared again is kept (both slots exist), naming the line that declared it first;
// - OPTION lines past the table's capacity are left out, with one warning; their keys are kept in
//   KeysPastCapacity, so that an error about one of them can say why it is unknown.
std::vector<std::string> ScanConfiguration(Configuration& config, OptionRowFactory& rows);

// The folder that holds the profiles: RootDir as it stands when it is an absolute path (a ROOT
// elsewhere on the disk), else AppDir + RootDir; a separator is added when RootDir does not end
// in one, since a root is always a folder ("Profiles" is "Profiles\").
std::string ProfileRoot(const Configuration& config);

// The caption of an OPTION line's row: "CAPTION (KEY)".
std::string OptionCaption(std::string_view optionLine);

// The error for a key that is no option key: Unknown option "KEY", saying so when the key is
// declared past the table's capacity.
std::string UnknownOptionText(const Configuration& config, const std::string& key);

} // namespace optswitch
