/*
 * Turns failures into Error exceptions with readable messages, and renders any exception as text.
 * Open and create errors put the path and the system reason into the message itself. Read and
 * write errors keep a short message and carry "path: reason" as the cause, which Describe then
 * appends in parentheses.
 */
#include "platform/errors.h"

#include <cstring>

namespace optswitch {

std::string Describe(const std::exception& error)
{
    // Only an Error carries a cause. Any other exception, or an Error whose cause is empty, gives
    // what() alone.
    const auto* ours = dynamic_cast<const Error*>(&error);
    if (ours && !ours->Cause().empty())
        return std::string(error.what()) + " (" + ours->Cause() + ")";
    return error.what();
}

std::string SystemReason(int errorNumber)
{
    return std::strerror(errorNumber);
}

void ThrowOpenError(const std::string& path, int errorNumber)
{
    ThrowOpenError(path, SystemReason(errorNumber));
}

void ThrowOpenError(const std::string& path, const std::string& reason)
{
    throw Error("Cannot open file \"" + path + "\". " + reason);
}

void ThrowCreateError(const std::string& path, int errorNumber)
{
    ThrowCreateError(path, SystemReason(errorNumber));
}

void ThrowCreateError(const std::string& path, const std::string& reason)
{
    throw Error("Cannot create file \"" + path + "\". " + reason);
}

void ThrowReadError(const std::string& path, int errorNumber)
{
    throw Error("Stream read error", path + ": " + SystemReason(errorNumber));
}

void ThrowWriteError(const std::string& path, int errorNumber)
{
    throw Error("Stream write error", path + ": " + SystemReason(errorNumber));
}

} // namespace optswitch
