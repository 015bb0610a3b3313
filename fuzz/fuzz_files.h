// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

// A scratch file of this process's own in memory-backed storage, rewritten for every input.
const std::string& ScratchPath(const char* name);
void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string ReadWhole(const std::string& path);

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
