// SPDX-License-Identifier: MIT
#include "core/errors.h"

#include <cstring>

#ifdef _WIN32
#include "core/wide_text.h"

#include <windows.h>
#endif

namespace optswitch {

std::string Describe(const std::exception& error)
{
    // Only this program's Error has a cause; any other exception gives its what() text alone. For
    // example, "Stream read error" with cause "a.txt: Input/output error" gives "Stream read error
    // (a.txt: Input/output error)".
    const auto* ours = dynamic_cast<const Error*>(&error);
    if (ours && !ours->Cause().empty())
        return std::string(error.what()) + " (" + ours->Cause() + ")";
    return error.what();
}

#ifdef _WIN32

int FromSystemError(unsigned long systemError)
{
    // Windows codes are returned negated, so SystemReason can tell them from positive errno
    // values. The mask keeps the code within int range before negating: code 5 gives -5.
    return -static_cast<int>(systemError & 0x7FFFFFFF);
}

namespace {

// The system's message for an error code, in the user's language.
std::string SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocates the text itself; if it returns no text, the message is the number.
    std::string message = length > 0 ? Utf8Text(std::wstring_view(text, length)) : "System error " + std::to_string(code);
    LocalFree(text);
    return message;
}

} // namespace

#endif

std::string SystemReason(int errorNumber)
{
#ifdef _WIN32
    // A negative number is a Windows code from FromSystemError; anything else is a C errno value.
    std::string reason = errorNumber < 0 ? SystemMessage(static_cast<DWORD>(-errorNumber)) : std::strerror(errorNumber);
#else
    std::string reason = std::strerror(errorNumber);
#endif
    // Trailing line breaks, spaces and periods are removed, because callers append their own ". "
    // or ": ": "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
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
    // Read and write errors keep a fixed message and put the path and reason in the cause, which
    // Describe adds in parentheses.
    throw Error("Stream read error", path + ": " + SystemReason(errorNumber));
}

void ThrowWriteError(const std::string& path, int errorNumber)
{
    throw Error("Stream write error", path + ": " + SystemReason(errorNumber));
}

} // namespace optswitch
