/*
 * Gives the POSIX text for opening a missing file.
 */
#include "system_reasons.h"

std::string NoSuchFileReason()
{
    return "No such file or directory";
}
