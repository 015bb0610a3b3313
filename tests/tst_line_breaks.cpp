// SPDX-License-Identifier: MIT
#include "core/lines/line_breaks.h"
#include "finder_variants.h"

#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

// The offsets of every CR and of every LF that no CR comes right before, found the plainest way
// there is.
std::vector<std::uint32_t> Expected(const std::string& bytes)
{
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')))
            offsets.push_back(static_cast<std::uint32_t>(i));
    return offsets;
}

// Every finder, through the entry the line reader uses too; those the processor lacks are left out.
auto Finders()
{
    return findertest::Variants(line_breaks::Bytewise, FindLineBreaks, line_breaks::Sse2(), line_breaks::Avx2());
}

// Filler bytes near CR and LF in value, and with the top bit set over them, none of which is a break.
const std::string Filler = std::string("x\x0c\x0e\x8a\x8d\x0b\x09 ", 8);

// Checks every finder on `bytes`, placed at several alignments in a larger buffer; returns what
// failed, or nothing.
std::string Disagreement(const std::string& bytes, const std::string& what)
{
    // Breaks just past the end must not be found, and a CR just before the start hides no LF there.
    const findertest::Placement placement {32, 7, '\r', std::string(40, '\r')};
    const auto scan = [](line_breaks::Finder find, const char* data, std::size_t size, std::uint32_t* offsets) {
        return find(data, size, offsets);
    };
    return findertest::Disagreement(Finders(), placement, bytes, Expected(bytes), scan, what);
}

#define CHECK_ALL(bytes, what) CHECK(Disagreement(bytes, what) == "")

} // namespace

TEST_CASE("the vector finders are tested where the processor has them")
{
    MESSAGE("finders checked: " << (line_breaks::Sse2() ? "SSE2 " : "") << (line_breaks::Avx2() ? "AVX2" : "(no AVX2 here)"));
#if defined(__x86_64__)
    CHECK(static_cast<bool>(line_breaks::Sse2()));
#endif
}

TEST_CASE("one break at every offset")
{
    for (std::size_t size = 1; size <= 100; ++size)
        for (std::size_t at = 0; at < size; ++at)
            for (const char lineBreak : {'\r', '\n'}) {
                std::string bytes;
                for (std::size_t i = 0; i < size; ++i)
                    bytes += Filler[i % Filler.size()];
                bytes[at] = lineBreak;
                CHECK_ALL(bytes, "size " + std::to_string(size) + ", " + (lineBreak == '\r' ? "CR" : "LF") + " at " + std::to_string(at));
            }
}

TEST_CASE("CR LF pairs at every offset")
{
    for (std::size_t at = 0; at + 1 < 100; ++at) {
        std::string bytes(100, 'k');
        bytes[at] = '\r';
        bytes[at + 1] = '\n';
        CHECK_ALL(bytes, "CR LF at " + std::to_string(at));
    }
}

TEST_CASE("buffers of breaks only and of none")
{
    for (const std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1000}) {
        CHECK_ALL(std::string(size, '\n'), std::to_string(size) + " LF");
        CHECK_ALL(std::string(size, '\r'), std::to_string(size) + " CR");
        CHECK_ALL(std::string(size, 'a'), std::to_string(size) + " without breaks");
    }
}

TEST_CASE("mixed breaks in a long buffer")
{
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        findertest::NextRandom(state);
        const unsigned pick = (state >> 16) % 12;
        bytes += pick == 0 ? '\r' : pick == 1 ? '\n'
                                              : static_cast<char>(state >> 8);
    }
    CHECK_ALL(bytes, "100,000 mixed bytes");
}
