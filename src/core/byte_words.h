// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Eight bytes looked at as one word, for the loops that ask the same of every line: each function
// sets the top bit of the lowest byte of `word` that answers; higher bytes may be marked wrongly, so
// only the lowest mark counts.
namespace optswitch::byte_words {

constexpr std::uint64_t Repeated(unsigned char byte)
{
    return 0x0101010101010101ULL * byte;
}

// The bytes below `limit` (1 to 128).
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char limit)
{
    return (word - Repeated(limit)) & ~word & Repeated(0x80);
}

// The bytes equal to `byte`.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char byte)
{
    return BytesBelow(word ^ Repeated(byte), 1);
}

// The bytes that end a key: those <= 32, and "=".
constexpr std::uint64_t KeyStopBytes(std::uint64_t word)
{
    return BytesBelow(word, 33) | BytesEqualTo(word, '=');
}

} // namespace optswitch::byte_words
