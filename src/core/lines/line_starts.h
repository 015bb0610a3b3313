// SPDX-License-Identifier: MIT
#pragma once

#include "core/byte_words.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace optswitch {

// The bytes an option key can begin with, in the forms the finders below look them up in.
class KeyStartBytes {
public:
    KeyStartBytes() = default;
    void Add(unsigned char byte);
    bool Has(unsigned char byte) const { return bytes_[byte]; }

    // Filters on a line's first bytes, for key sets where no key holds a byte <= 32 or "=": a key
    // then ends at the first such byte (a blank inside would make it no option key). A line is ruled
    // out when one of its second to fourth bytes is no byte that keys have there, as far as the
    // byte's two halves tell (each half must be one that keys have there), unless the key ended
    // before it where a key is that short; or when its first eight bytes hold such a byte and what
    // comes before it is no key of that length (a filter on those bytes, which lets a few through).
    // AddKey(key) for every key, then UseWordFilter().
    void AddKey(std::string_view key);
    void UseWordFilter()
    {
        wordFilter_ = true;
        MakeClasses();
    }
    bool UsesWordFilter() const { return wordFilter_; }
    // With the word filter, what each byte may be, for finders that look a byte up whole:
    // bits 0 to 2: byte 1, 2 or 3 of a key (as RulesOut reads the prefix tables); bit 3: a key start
    // byte; bit 4: <= 32 or from 128 on, a first byte to look at more closely; bit 5: it ends a key
    // (<= 32 or "=").
    const std::array<std::uint8_t, 256>& Classes() const { return classes_; }
    // The key's bytes 1 to PrefixPlaces (the first is byte 0) are looked up in two tables: bit j - 1
    // of PrefixLow()[c & 15] and of PrefixHigh()[c >> 4] are set when byte c may be byte j of a key.
    static constexpr unsigned PrefixPlaces = 3;
    const std::array<std::uint8_t, 16>& PrefixLow() const { return prefixLow_; }
    const std::array<std::uint8_t, 16>& PrefixHigh() const { return prefixHigh_; }
    // Bit j - 1 set when some key is j bytes long.
    std::uint8_t EndsAt() const { return endsAt_; }

    // Leaves lone breaks out of the places found: for a reader whose blocks may hold lines of any
    // break, so that such lines need not be looked at one by one.
    void LeaveOutLoneBreaks() { loneMask_ = 0; }
    bool LeavesOutLoneBreaks() const { return loneMask_ == 0; }
    // All ones when lone breaks are places, else zero.
    std::uint32_t LoneMask() const { return loneMask_; }
    // Whether the line whose first byte after its leading bytes <= 32 is data[at] (a key start
    // byte) cannot hold a key, by the filters; false whenever they cannot tell.
    bool RulesOut(const char* data, std::size_t size, std::size_t at) const
    {
        if (!wordFilter_ || size - at < 8 || static_cast<unsigned char>(data[at]) >= 128)
            return false; // no filter, too few bytes, or a byte-order mark before the key
        return RulesOutByPrefix(data, at) || RulesOutByWord(data, at);
    }
    // RulesOut for a finder that has applied the filter on the second to fourth bytes itself: only
    // the one on the first eight bytes is left.
    bool RulesOutByWordOnly(const char* data, std::size_t size, std::size_t at) const
    {
        if (!wordFilter_ || size - at < 8 || static_cast<unsigned char>(data[at]) >= 128)
            return false;
        return RulesOutByWord(data, at);
    }

    // For a vector lookup of the bytes below 128: bit h of LowNibble()[l] is set when byte 16 * h + l is one.
    const std::array<std::uint8_t, 16>& LowNibble() const { return lowNibble_; }
    // The smallest and largest byte below 128, for finders that look up a range instead (and every
    // byte from 128 on).
    unsigned char Lowest() const { return lowest_; }
    unsigned char Highest() const { return highest_; }

private:
    static constexpr int WordBits = 12;
    void MakeClasses();
    bool RulesOutByPrefix(const char* data, std::size_t at) const
    {
        bool ended = false;
        for (unsigned j = 1; j <= PrefixPlaces; ++j) {
            const auto c = static_cast<unsigned char>(data[at + j]);
            const bool end = (c <= 32 || c == '=') && (endsAt_ >> (j - 1) & 1) != 0;
            const bool in = (prefixLow_[c & 15] & prefixHigh_[c >> 4]) >> (j - 1) & 1;
            if (!ended && !end && !in)
                return true;
            ended = ended || end;
        }
        return false;
    }
    bool RulesOutByWord(const char* data, std::size_t at) const
    {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        const std::uint64_t stops = byte_words::KeyStopBytes(word);
        if (stops == 0)
            return false; // a key longer than eight bytes, or a word run on
        const auto length = static_cast<unsigned>(__builtin_ctzll(stops)) / 8;
        const std::size_t hash = WordHash(word & ((std::uint64_t {1} << (8 * length)) - 1), length);
        return (wordBits_[hash / 64] >> (hash % 64) & 1) == 0;
    }
    static std::size_t WordHash(std::uint64_t head, unsigned length)
    {
        return static_cast<std::size_t>(((head ^ length) * 0x9E3779B97F4A7C15ULL) >> (64 - WordBits));
    }

    std::array<bool, 256> bytes_ {};
    std::array<std::uint8_t, 256> classes_ {};
    std::array<std::uint64_t, (1 << WordBits) / 64> wordBits_ {};
    std::array<std::uint8_t, 16> prefixLow_ {};
    std::array<std::uint8_t, 16> prefixHigh_ {};
    std::uint8_t endsAt_ = 0;
    bool wordFilter_ = false;
    std::uint32_t loneMask_ = ~std::uint32_t {0};
    std::array<std::uint8_t, 16> lowNibble_ {};
    unsigned char lowest_ = 255;
    unsigned char highest_ = 0;
};

// Finds in data[0, size) the places where a reader that rewrites lines must look, and writes their
// offsets to `offsets` in order (at most `size` of them), returning how many there are:
// - the start of every line whose first byte after its leading bytes <= 32 is a key start byte
//   and that the filters on its first bytes (KeyStartBytes::RulesOut, when in use) do not rule
//   out, or whose leading bytes <= 32 run to the end of the data (the rest of the line is not there);
// - every lone LF (no CR before it) and every CR with no LF after it, the last byte included,
//   unless `starts` leaves lone breaks out.
// data[0] starts a line and no CR comes before it. Every other line cannot hold an option key (and
// ends in CR LF, unless lone breaks are left out), so the bytes between two places are whole lines
// a rewrite passes on as one block.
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
Finder Avx512();
} // namespace line_starts

} // namespace optswitch
