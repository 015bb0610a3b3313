// SPDX-License-Identifier: MIT
#include "system_differences.h"

#include "core/errors.h"
#include "core/wide_text.h"

#include <windows.h>

std::string NoSuchFileReason()
{
    // The text comes from the program's own error wording, so it matches what the program quotes.
    return optswitch::SystemReason(optswitch::FromSystemError(ERROR_FILE_NOT_FOUND));
}

bool NamesAreAnyBytes()
{
    return false;
}

// Windows opens backslashed paths as they are.
std::string SystemForm(std::string path)
{
    return path;
}

void SetStateHome(const std::string& folder)
{
    // The UTF-8 path is widened so non-ASCII names reach the environment intact.
    SetEnvironmentVariableW(L"LOCALAPPDATA", optswitch::WideText(folder).c_str());
}

bool StateFolderIsWatched()
{
    return false;
}

bool JournalOwnersChecked()
{
    return false;
}

bool GiveFileAway(const std::string&)
{
    return false;
}
