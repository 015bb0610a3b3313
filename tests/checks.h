#pragma once

// A few check helpers for test programs that run without a test framework: on Linux and, cross-
// built, under Wine. Each check prints what failed with both values; main() returns Finish().

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace checks {

inline int failures = 0;
inline int passes = 0;
inline std::string context; // the case being checked, printed with a failure

// Bytes shown readably: printable ASCII as it is, everything else as \xHH.
inline std::string Shown(const std::string& bytes)
{
    std::string shown = "\"";
    for (const unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            shown += static_cast<char>(c);
        } else {
            static const char* const digits = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
    }
    return shown + "\"";
}

inline std::string Shown(bool value) { return value ? "true" : "false"; }
inline std::string Shown(int value) { return std::to_string(value); }
inline std::string Shown(std::size_t value) { return std::to_string(value); }

template <class T>
std::string Shown(const std::vector<T>& values)
{
    std::string shown = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        shown += (i ? ", " : "") + Shown(values[i]);
    return shown + "}";
}

inline void Report(bool ok, const std::string& what, const char* file, int line, const std::string& detail = {})
{
    if (ok) {
        ++passes;
        return;
    }
    ++failures;
    std::cerr << file << ":" << line << ": FAIL: " << what;
    if (!context.empty())
        std::cerr << " [" << context << "]";
    std::cerr << "\n" << detail;
}

template <class A, class B>
void Equal(const A& actual, const B& expected, const char* what, const char* file, int line)
{
    const bool ok = actual == expected;
    Report(ok, what, file, line, ok ? std::string() : "    actual:   " + Shown(actual) + "\n    expected: " + Shown(expected) + "\n");
}

// Runs `body` and checks that it throws an exception whose text starts with `prefix`.
inline void Throws(const std::function<void()>& body, const std::string& prefix, const char* what, const char* file, int line)
{
    try {
        body();
    } catch (const std::exception& error) {
        const std::string text = error.what();
        Report(text.compare(0, prefix.size(), prefix) == 0, what, file, line,
            "    text:     " + Shown(text) + "\n    expected: " + Shown(prefix) + "...\n");
        return;
    }
    Report(false, what, file, line, "    nothing was thrown\n");
}

// Runs one test function; an exception that escapes it is a failure, and the next test still runs.
inline void Run(const char* name, void (*test)())
{
    std::cout << name << std::endl;
    try {
        test();
    } catch (const std::exception& error) {
        Report(false, std::string(name) + " threw", "", 0, "    " + Shown(std::string(error.what())) + "\n");
    }
    context.clear();
}

inline int Finish(const char* program)
{
    std::cout << program << ": " << passes << " checks passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}

} // namespace checks

#define CHECK(condition) checks::Report((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQUAL(actual, expected) checks::Equal((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
#define CHECK_THROWS(body, prefix) checks::Throws([&] { body; }, (prefix), #body, __FILE__, __LINE__)
