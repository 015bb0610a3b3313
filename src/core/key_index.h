// SPDX-License-Identifier: MIT
#pragma once

#include "core/byte_words.h"
#include "core/lines/line_starts.h"
#include "core/option_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// The option keys with the slots that carry each, so that every line of a profile file costs
// one key lookup however many options there are, and whatever its key looks like: most lines are
// ruled out by the first byte or the length of their key, the rest by a small open-addressed
// table keyed on the key's length and its first and last eight bytes. A key of up to eight bytes
// is compared as one word; only a longer one is compared byte by byte, and only on a hit.
class KeyIndex {
public:
    explicit KeyIndex(const OptionTable& table);

    // The number of the line's key (GetKey's rule) among the distinct option keys, or -1.
    int FindKeyOf(std::string_view line) const
    {
        // Most lines begin with their key, which ends within their first eight bytes: those are
        // settled here, with no registers to save; the others go the long way.
        const char* const data = line.data();
        if (wordKeys_ && line.size() >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data, 8);
            const auto first = static_cast<unsigned char>(word);
            const std::uint64_t stops = byte_words::KeyStopBytes(word);
            if (first > 32 && first != '=' && first != 0xEF && stops != 0) {
                if (!mayStartKey_[first])
                    return -1;
                const std::size_t length = static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
                const std::uint64_t head = word & LowBytes(length);
                // The filter tells most keys that are no option key before the rest of the line
                // is looked at: whatever follows, the line's key is then none.
                if (!HasLength(length) || !MayBeKey(head, 0, length))
                    return -1;
                // Most option lines: the key runs straight into its "=".
                if (data[length] == '=')
                    return Lookup(head, 0, std::string_view(data, length));
            }
        }
        return FindKeyOfAnyLine(line);
    }

    // The number of an option key, or -1 when it is none.
    int NumberOf(std::string_view key) const
    {
        for (std::size_t number = 0; number < keys_.size(); ++number)
            if (keys_[number] == key)
                return static_cast<int>(number);
        return -1;
    }

    // The bytes a line's key can begin with, for readers that pass other lines on in bulk; null when
    // an option key is empty, which blank lines carry.
    const KeyStartBytes* LineStarts() const { return emptyKey_ < 0 ? &lineStarts_ : nullptr; }

    std::size_t KeyCount() const { return keys_.size(); }
    // The length of the longest option key.
    std::size_t LongestKey() const { return longestKey_; }
    // The number of the key that slot `slot` carries.
    int KeyOfSlot(int slot) const { return keyOfSlot_[static_cast<std::size_t>(slot)]; }
    // The slots that carry key number `key`, in slot order.
    std::span<const int> Slots(int key) const
    {
        const auto start = static_cast<std::size_t>(slotStart_[static_cast<std::size_t>(key)]);
        const auto end = static_cast<std::size_t>(slotStart_[static_cast<std::size_t>(key) + 1]);
        return std::span<const int>(slots_).subspan(start, end - start);
    }

private:
    static constexpr std::size_t TableSize = 256; // a power of two, well above 101 keys
    static constexpr std::size_t LongKey = 128;   // lengths below are looked up in a bit set
    static constexpr int FilterBits = 12;

    struct Entry {
        std::uint64_t head = 0; // the key's first eight bytes, zeros past its end
        std::uint64_t tail = 0; // its last eight bytes when it is longer than eight
        std::uint32_t length = 0;
        std::int32_t key = -1; // -1: an empty entry
    };

    static constexpr std::uint64_t LowBytes(std::size_t count) { return count >= 8 ? ~0ULL : (1ULL << (8 * count)) - 1; }

    // FindKeyOf for every other line: leading blanks, a byte-order mark, a key longer than eight
    // bytes, a line shorter than eight.
    [[gnu::noinline]] int FindKeyOfAnyLine(std::string_view line) const
    {
        const char* const data = line.data();
        const std::size_t size = line.size();
        if (size >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF')
            return FindKeyOf(line.substr(3)); // a byte-order mark is no part of the key
        std::size_t first = 0;
        while (first < size && static_cast<unsigned char>(data[first]) <= 32)
            ++first;
        if (first == size || data[first] == '=')
            return emptyKey_; // the key of a blank line, and of a line that begins with "="
        if (!mayStartKey_[static_cast<unsigned char>(data[first])])
            return -1;
        if (wordKeys_ && size - first >= 8) {
            // No option key holds a blank, so a key of up to eight bytes ends at the first blank
            // or "=" among the next eight bytes, all found at once.
            std::uint64_t word;
            std::memcpy(&word, data + first, 8);
            const std::uint64_t stops = byte_words::KeyStopBytes(word);
            if (stops != 0) {
                const std::size_t length = static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
                if (!HasLength(length))
                    return -1;
                std::size_t after = first + length;
                while (after < size && static_cast<unsigned char>(data[after]) <= 32)
                    ++after;
                if (after < size && data[after] != '=')
                    return -1; // a key with a blank inside: no option key
                return Lookup(word & LowBytes(length), 0, std::string_view(data + first, length));
            }
        }
        const void* const equals = std::memchr(data + first, '=', size - first);
        std::size_t end = equals ? static_cast<std::size_t>(static_cast<const char*>(equals) - data) : size;
        while (static_cast<unsigned char>(data[end - 1]) <= 32)
            --end; // stops at `first` at the latest, which is no blank
        const std::string_view key(data + first, end - first);
        if (!HasLength(key.size()))
            return -1;
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        Words(key, size - first, head, tail);
        return Lookup(head, tail, key);
    }

    // False when no option key has these words and length; true for every option key.
    bool MayBeKey(std::uint64_t head, std::uint64_t tail, std::size_t length) const
    {
        const std::size_t hash = Hash(head, tail, length);
        return (filter_[hash / 64] >> (hash % 64) & 1) != 0;
    }

    bool HasLength(std::size_t length) const
    {
        return length < LongKey ? (lengths_[length / 64] >> (length % 64) & 1) != 0 : hasLongKeys_;
    }

    // The words a key is found by; `room` is how many bytes may be read from the key's start.
    static void Words(std::string_view key, std::size_t room, std::uint64_t& head, std::uint64_t& tail)
    {
        const std::size_t length = key.size();
        if (room >= 8) {
            std::memcpy(&head, key.data(), 8);
            head &= LowBytes(length);
        } else {
            head = 0;
            for (std::size_t i = 0; i < length; ++i)
                head |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
        }
        tail = 0;
        if (length > 8)
            std::memcpy(&tail, key.data() + length - 8, 8);
    }

    // Twelve bits of a key's hash: the top eight are its first place in the table, all twelve its
    // bit in the filter, which rules out most keys that are no option key with one lookup that the
    // processor predicts well.
    static std::size_t Hash(std::uint64_t head, std::uint64_t tail, std::size_t length)
    {
        const std::uint64_t mixed = (head ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ length) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(mixed >> (64 - FilterBits));
    }
    static std::size_t Place(std::size_t hash) { return hash >> (FilterBits - 8); }

    int Lookup(std::uint64_t head, std::uint64_t tail, std::string_view key) const
    {
        const std::size_t hash = Hash(head, tail, key.size());
        if (!(filter_[hash / 64] >> (hash % 64) & 1))
            return -1;
        for (std::size_t at = Place(hash);; at = (at + 1) % TableSize) {
            const Entry& entry = table_[at];
            if (entry.key < 0)
                return -1;
            if (entry.head == head && entry.tail == tail && entry.length == key.size()
                && (key.size() <= 16 || keys_[entry.key] == key))
                return entry.key;
        }
    }

    std::array<bool, 256> mayStartKey_ {};
    KeyStartBytes lineStarts_;
    std::array<std::uint64_t, LongKey / 64> lengths_ {};
    bool hasLongKeys_ = false;
    std::size_t longestKey_ = 0;
    bool wordKeys_ = true; // no option key that a line can carry holds a byte <= 32
    int emptyKey_ = -1;
    std::array<std::uint64_t, (1 << FilterBits) / 64> filter_ {};
    std::array<Entry, TableSize> table_ {};
    std::vector<std::string> keys_; // the distinct option keys, by number
    std::vector<int> slots_;        // the slots of key 0, then those of key 1 ...
    std::vector<int> slotStart_;    // where each key's slots begin in slots_, and their end
    std::vector<int> keyOfSlot_;    // the key of each slot
};

} // namespace optswitch
