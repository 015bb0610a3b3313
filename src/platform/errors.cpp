/*
 * Builds the texts of the Error the user sees: each Throw function formats a fixed message, quotes
 * the path where one is given, appends the strerror text for an errno value, and throws.
 */
#include "platform/errors.h"

#include <cstring>

namespace optswitch {

std::string SystemReason(int errorNumber)
{
    // This is copied into a std::string at once, since a later strerror call may overwrite its
    // buffer.
    return std::strerror(errorNumber);
}

void ThrowOpenError(const std::string& path, int errorNumber)
{
    throw Error("Cannot open file \"" + path + "\". " + SystemReason(errorNumber));
}

void ThrowCreateError(const std::string& path, int errorNumber)
{
    ThrowCreateError(path, SystemReason(errorNumber));
}

void ThrowCreateError(const std::string& path, const std::string& reason)
{
    throw Error("Cannot create file \"" + path + "\". " + reason);
}

void ThrowReadError()
{
    throw Error("Stream read error");
}

void ThrowWriteError()
{
    throw Error("Stream write error");
}

} // namespace optswitch
