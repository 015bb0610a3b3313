// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace optswitch {

// The bytes an option key can begin with, in the forms the finders below look them up in.
class KeyStartBytes {
public:
    KeyStartBytes() = default;
    void Add(unsigned char byte);
    bool Has(unsigned char byte) const { return bytes_[byte]; }

    // For a vector lookup of the bytes below 128: bit h of LowNibble()[l] is set when byte 16 * h + l is one.
    const std::array<std::uint8_t, 16>& LowNibble() const { return lowNibble_; }
    // The smallest and largest byte below 128, for finders that look up a range instead (and every
    // byte from 128 on).
    unsigned char Lowest() const { return lowest_; }
    unsigned char Highest() const { return highest_; }

private:
    std::array<bool, 256> bytes_ {};
    std::array<std::uint8_t, 16> lowNibble_ {};
    unsigned char lowest_ = 255;
    unsigned char highest_ = 0;
};

// Finds in data[0, size) the places where a reader that rewrites lines must look, and writes their
// offsets to `offsets` in order (at most `size` of them), returning how many there are:
// - the start of every line whose first byte after its leading bytes <= 32 is a key start byte, or
//   whose leading bytes <= 32 run to the end of the data (the rest of the line is not there);
// - every lone LF (no CR before it) and every CR with no LF after it, the last byte included.
// data[0] starts a line and no CR comes before it. Every other line ends in CR LF and cannot hold
// an option key, so the bytes between two places are whole lines a rewrite passes on as one block.
std::size_t FindLinesToLookAt(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets);

// The offset of the first CR or LF in data[from, size), or `size` when there is none.
std::size_t NextLineBreak(const char* data, std::size_t from, std::size_t size);

// The ways of finding them, each callable on its own so that they can be checked against each
// other; a finder the processor or the build lacks is null.
namespace line_starts {
using Finder = std::size_t (*)(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets);
std::size_t Bytewise(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets);
Finder Sse2();
Finder Avx2();
} // namespace line_starts

} // namespace optswitch
