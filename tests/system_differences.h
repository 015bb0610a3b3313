// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where the systems differ in what the tests bring about or can set up.

// The reason the system gives for opening a file that is not there, as the program's error texts
// quote it (on Windows in the user's language).
std::string NoSuchFileReason();

// Whether a file name can be any bytes, as on POSIX; on Windows names are UTF-16, and the bytes of
// a name that is not UTF-8 depend on how the program decodes them.
bool NamesAreAnyBytes();

// A path written with backslashes, as config.ini and the program join them, in the form the
// system opens and the program's error texts show: on POSIX every backslash is a slash; Windows
// keeps them.
std::string SystemForm(std::string path);

// Points the user's state folder (where an in-place save keeps its side files when the file's own
// folder takes no new file) into `folder`: XDG_STATE_HOME on POSIX, LOCALAPPDATA on Windows. The
// path is UTF-8, and on Windows set through the wide environment.
void SetStateHome(const std::string& folder);

// Whether a reader of many profiles watches the state folder for journals rather than looking for
// each profile's (POSIX; on Windows it looks for each).
bool StateFolderIsWatched();

// Whether a rollback journal's owner and permission bits decide whether it is trusted (POSIX; on
// Windows a file's ACL does).
bool JournalOwnersChecked();
// Gives the file to another user; false where this process may not (only the superuser may).
bool GiveFileAway(const std::string& path);
