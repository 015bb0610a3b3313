// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace optswitch {

// Every failure the program reports is an Error; its text is exactly what the user is shown.
// Some texts are short by design ("Stream write error"); their cause (the file and the system's
// reason) travels beside the text, for standard error and for scripts.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text, std::string cause = {})
        : std::runtime_error(text)
        , cause_(std::move(cause))
    {
    }
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// The text of any exception with its cause, if it has one: "Stream write error (PATH: REASON)".
std::string Describe(const std::exception& error);

// An error number is a C runtime errno value or, on Windows, a system error code (GetLastError)
// stored negated, so that both travel the same way and each is told in the system's own words.
// FromSystemError exists in the Windows build only.
int FromSystemError(unsigned long systemError);

// The system's own text for an error number ("No such file or directory"), without a final ".".
std::string SystemReason(int errorNumber);

[[noreturn]] void ThrowOpenError(const std::string& path, int errorNumber);
[[noreturn]] void ThrowOpenError(const std::string& path, const std::string& reason);
[[noreturn]] void ThrowCreateError(const std::string& path, int errorNumber);
[[noreturn]] void ThrowCreateError(const std::string& path, const std::string& reason);
[[noreturn]] void ThrowReadError(const std::string& path, int errorNumber);
[[noreturn]] void ThrowWriteError(const std::string& path, int errorNumber);

} // namespace optswitch
