// SPDX-License-Identifier: MIT
#include "system_differences.h"

#include <stdlib.h>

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
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void SetStateHome(const std::string& folder)
{
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
}
