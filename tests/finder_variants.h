// SPDX-License-Identifier: MIT
#pragma once

// The byte scanners come in variants (byte by byte, SSE2, AVX2, AVX-512 for some, and the one the program chooses
// for this processor): every variant checked against the plainest answer, at several alignments,
// with bytes just past the end that must not count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace findertest {

template <class Finder>
struct NamedFinder {
    const char* name;
    Finder find;
};

// Every variant; those the processor lacks (null) are left out.
template <class Finder>
std::vector<NamedFinder<Finder>> Variants(Finder bytewise, Finder chosen, Finder sse2, Finder avx2, Finder avx512 = nullptr)
{
    std::vector<NamedFinder<Finder>> finders {{"bytewise", bytewise}, {"chosen", chosen}};
    if (sse2)
        finders.push_back({"SSE2", sse2});
    if (avx2)
        finders.push_back({"AVX2", avx2});
    if (avx512)
        finders.push_back({"AVX-512", avx512});
    return finders;
}

// Where `bytes` stand in the buffer each variant scans: after `shift` bytes, for each shift below
// `shiftEnd` in steps of `shiftStep`, each byte before them `padding`, and `tail` after them.
struct Placement {
    std::size_t shiftEnd;
    std::size_t shiftStep;
    char padding;
    std::string tail;
};

// Runs `scan(finder, data, size, offsets)` (the variant's call, returning how many offsets it
// wrote) for every variant and placement; returns the first that differs from `expected`, named
// with `what`, or nothing.
template <class Finder, class Scan>
std::string Disagreement(const std::vector<NamedFinder<Finder>>& finders, const Placement& placement, const std::string& bytes,
    const std::vector<std::uint32_t>& expected, Scan scan, const std::string& what)
{
    for (const auto& finder : finders)
        for (std::size_t shift = 0; shift < placement.shiftEnd; shift += placement.shiftStep) {
            std::string buffer(shift, placement.padding);
            buffer += bytes;
            buffer += placement.tail;
            std::vector<std::uint32_t> found(bytes.size() + 1, 0xFFFFFFFF);
            found.resize(scan(finder.find, buffer.data() + shift, bytes.size(), found.data()));
            if (found != expected)
                return std::string(finder.name) + " finder, alignment " + std::to_string(shift) + ": " + what;
        }
    return {};
}

// The C library's classic linear congruential generator: the same numbers on every system and
// compiler, for test bytes that are the same everywhere.
inline std::uint32_t NextRandom(std::uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return state;
}

} // namespace findertest
