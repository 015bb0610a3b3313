#pragma once

#include <stdexcept>
#include <string>

namespace optswitch {

// Every failure the program reports is an Error; its text is exactly what the user is shown.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system's own text for an errno value ("No such file or directory").
std::string SystemReason(int errorNumber);

[[noreturn]] void ThrowOpenError(const std::string& path, int errorNumber);
[[noreturn]] void ThrowCreateError(const std::string& path, int errorNumber);
[[noreturn]] void ThrowCreateError(const std::string& path, const std::string& reason);
[[noreturn]] void ThrowReadError();
[[noreturn]] void ThrowWriteError();

} // namespace optswitch
