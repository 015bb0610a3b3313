// SPDX-License-Identifier: MIT
#include "system_differences.h"

#include <stdlib.h>
#include <unistd.h>

std::string NoSuchFileReason()
{
    return "No such file or directory";
}

bool NamesAreAnyBytes()
{
    return true;
}

std::string SystemForm(std::string path)
{
    // Every backslash becomes a slash, so "P\\A\\A.PLR" becomes "P/A/A.PLR".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// The last argument, 1, replaces any value already set.
void SetStateHome(const std::string& folder)
{
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

bool StateFolderIsWatched()
{
    return true;
}

bool JournalOwnersChecked()
{
    return true;
}

bool GiveFileAway(const std::string& path)
{
    // Only the superuser may hand a file to another user, so anyone else gets false without
    // trying.
    return ::geteuid() == 0 && ::chown(path.c_str(), 4321, 4321) == 0;
}
