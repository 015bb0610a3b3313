/*
 * Gives Windows's missing-file reason as the program words it.
 */
#include "system_reasons.h"

#include "core/system/errors.h"

#include <windows.h>

std::string NoSuchFileReason()
{
    return optswitch::SystemReason(optswitch::FromSystemError(ERROR_FILE_NOT_FOUND));
}
