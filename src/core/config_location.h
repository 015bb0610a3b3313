// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace optswitch {

// Where "config.ini" is read from. In order: the folder given on the command line (--dir), as
// the only place; else the program's own folder when it holds one (a portable copy); else the
// per-user folder when it holds one (an installed program, whose folder is no place for a user's
// settings). When neither holds one, the program's folder is used, so the error names the file
// that a portable copy expects.
struct ConfigSearch {
    std::optional<std::string> dirOption; // the folder given with --dir
    std::string programFolder;            // ending in a separator
    std::string userFolder;               // ending in a separator; empty when there is none
};

struct ConfigLocation {
    std::string folder;                // ending in a separator; "config.ini" is read from here
    std::vector<std::string> lookedIn; // every folder that was looked in, in order
    bool found = false;                // whether `folder` holds a "config.ini"
};

ConfigLocation LocateConfig(const ConfigSearch& search);

// The search of a program started with `dirOption` (or without --dir): the running program's
// folder and the per-user folder of this user.
ConfigSearch DefaultConfigSearch(std::optional<std::string> dirOption);

// The per-user folder, ending in a separator: $XDG_CONFIG_HOME/optswitch/, or
// ~/.config/optswitch/ when XDG_CONFIG_HOME is unset, empty or not an absolute path
// (on Windows %APPDATA%\optswitch\). Empty when the environment names no such folder.
std::string UserConfigFolder();

// For standard error when no folder holds a "config.ini" and more than one was looked in:
// config.ini is in none of these folders: "A", "B"
// Empty when only one folder was looked in: the open error names its file already.
std::string NotFoundText(const ConfigLocation& location);

// For the window's start-up message when "config.ini" could not be read: the folders looked in
// and, on a first run (no --dir), how to start: a config.ini in the per-user folder, --dir, or
// the demo folder installed with the program. Empty when `location` found a "config.ini".
std::string FirstRunHelp(const ConfigSearch& search, const ConfigLocation& location);

// How to start, for a first run (no --dir) that found no "config.ini": a config.ini in the
// per-user folder or beside the program, --dir FOLDER, and the demo installed with the program
// as `program` opens it and as a copy of one's own.
std::string FirstRunAdvice(const ConfigSearch& search, const std::string& program);

} // namespace optswitch
