#pragma once

#include <string>
#include <vector>

namespace optswitch {

// The sub-folders matched by a search pattern "FOLDER/PREFIX*": every entry of FOLDER whose
// name begins with PREFIX and that is a directory (a symlink to a directory counts). Hidden
// entries (names beginning with ".") are never returned, so "." and ".." never are. The names
// come back as the bytes the file system holds, ordered by name without regard to ASCII letter
// case (then byte for byte), so the list is the same on every run. A missing or unreadable
// folder yields no names.
std::vector<std::string> SearchFolders(const std::string& pattern);

} // namespace optswitch
