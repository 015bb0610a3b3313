// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace optswitch {

// The sub-folders matched by a search pattern "FOLDER/PREFIX*" (on Windows "FOLDER\PREFIX*" as
// well): every entry of FOLDER whose name begins with PREFIX and that is a directory (a symlink to
// a directory counts). Hidden entries (names beginning with "."; on Windows also entries marked
// hidden or system) are never returned, so "." and ".." never are. The names come back as the
// bytes the file system holds (on Windows its UTF-16 names as UTF-8; PREFIX matches without
// regard to letter case there, as the system's own search does), ordered by name without regard
// to ASCII letter case (then byte for byte), so the list is the same on every run. A missing or
// unreadable folder yields no names.
std::vector<std::string> SearchFolders(const std::string& pattern);

// The names of every entry of `folder` (ending in a separator), "." and ".." left out, in the
// order the system lists them; as bytes on POSIX, as UTF-8 on Windows. None when it cannot be read.
std::vector<std::string> EntryNames(const std::string& folder);

} // namespace optswitch
