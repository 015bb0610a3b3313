#pragma once

#include "option_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// The option keys with the slots that carry each, so that every line of a profile file costs
// one key lookup however many options there are, and whatever its key looks like: most lines are
// ruled out by the first byte or the length of their key, the rest by a small open-addressed
// table keyed on the key's length and its first and last eight bytes; only a hit in that table
// compares the whole key.
class KeyIndex {
public:
    explicit KeyIndex(const OptionTable& table);

    // The number of the line's key (GetKey's rule) among the distinct option keys, or -1.
    int FindKeyOf(std::string_view line) const
    {
        const char* const data = line.data();
        const std::size_t size = line.size();
        std::size_t first = 0;
        while (first < size && static_cast<unsigned char>(data[first]) <= 32)
            ++first;
        if (first == size || data[first] == '=')
            return emptyKey_; // the key of a blank line, and of a line that begins with "="
        if (!mayStartKey_[static_cast<unsigned char>(data[first])])
            return -1;
        const void* const equals = std::memchr(data + first, '=', size - first);
        std::size_t end = equals ? static_cast<std::size_t>(static_cast<const char*>(equals) - data) : size;
        while (static_cast<unsigned char>(data[end - 1]) <= 32)
            --end; // stops at `first` at the latest, which is no blank
        const std::size_t length = end - first;
        if (length < LongKey ? !(lengths_[length / 64] >> (length % 64) & 1) : !hasLongKeys_)
            return -1;
        const std::string_view key(data + first, length);
        for (std::size_t at = Slot(key, size - first);; at = (at + 1) % TableSize) {
            const int candidate = table_[at];
            if (candidate < 0 || keys_[candidate] == key)
                return candidate;
        }
    }

    // The number of an option key, or -1 when it is none.
    int NumberOf(std::string_view key) const
    {
        for (std::size_t number = 0; number < keys_.size(); ++number)
            if (keys_[number] == key)
                return static_cast<int>(number);
        return -1;
    }

    std::size_t KeyCount() const { return slotsOfKey_.size(); }
    const std::vector<int>& Slots(int key) const { return slotsOfKey_[key]; }

private:
    static constexpr std::size_t TableSize = 512; // a power of two, well above 101 keys
    static constexpr std::size_t LongKey = 128;   // lengths below are looked up in a bit set

    // The table position of a key: `room` is how many bytes may be read from the key's start.
    static std::size_t Slot(std::string_view key, std::size_t room)
    {
        const std::size_t length = key.size();
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (room >= 8) {
            std::memcpy(&head, key.data(), 8);
            if (length < 8)
                head &= ~std::uint64_t(0) >> (64 - 8 * length); // the bytes past the key do not count
            else
                std::memcpy(&tail, key.data() + length - 8, 8);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                head |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
        }
        std::uint64_t mixed = (head ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ length) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(mixed >> 55) % TableSize;
    }

    std::array<bool, 256> mayStartKey_ {};
    std::array<std::uint64_t, LongKey / 64> lengths_ {};
    bool hasLongKeys_ = false;
    int emptyKey_ = -1;
    std::array<std::int16_t, TableSize> table_;
    std::vector<std::string> keys_; // the distinct option keys, by number
    std::vector<std::vector<int>> slotsOfKey_;
};

} // namespace optswitch
