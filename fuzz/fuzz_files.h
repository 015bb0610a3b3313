// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "core/errors.h"

// A scratch file of this process's own in memory-backed storage, rewritten for every input.
const std::string& ScratchPath(const char* name);
void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string ReadWhole(const std::string& path);

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Whether `bytes` start with a UTF-16 byte-order mark: the reader refuses such a file whole.
inline bool StartsAsUtf16(const std::string& bytes)
{
    const std::string mark = bytes.substr(0, 2);
    return mark == "\xFF\xFE" || mark == "\xFE\xFF";
}

// Whether `action` fails with one of the program's errors.
template <class Action>
bool FailsWithError(Action&& action)
{
    try {
        action();
    } catch (const optswitch::Error&) {
        return true;
    }
    return false;
}
