// SPDX-License-Identifier: MIT
#include "core/key_index.h"

#include <algorithm>

namespace optswitch {

namespace {

// A key that GetKey can give: no "=" in it, and no byte <= 32 at either end, which GetKey trims.
bool CanBeLineKey(std::string_view key)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    return key.find('=') == std::string_view::npos && !blank(key.front()) && !blank(key.back());
}

} // namespace

KeyIndex::KeyIndex(const OptionTable& table)
{
    // Each slot's key number; a key met again is found through the table (or, for the few keys no
    // line can carry, among those), so that a hundred keys cost a hundred lookups, not five thousand
    // comparisons: a command over ten thousand profiles builds this once per profile.
    std::array<int, OptionTable::Capacity> keyOfSlot {};
    std::vector<int> oddKeys; // the numbers of keys that no line can carry
    for (int slot = 0; slot < table.OptionCount; ++slot) {
        const std::string_view key = table.OptionKeys[slot];
        const bool lineKey = !key.empty() && CanBeLineKey(key);
        Entry entry;
        std::size_t hash = 0;
        int number = -1;
        if (lineKey) {
            Words(key, key.size(), entry.head, entry.tail);
            hash = Hash(entry.head, entry.tail, key.size());
            number = Lookup(entry.head, entry.tail, key);
        } else {
            for (const int odd : oddKeys)
                if (keys_[static_cast<std::size_t>(odd)] == key)
                    number = odd;
        }
        if (number >= 0) {
            keyOfSlot[static_cast<std::size_t>(slot)] = number;
            continue;
        }
        number = static_cast<int>(keys_.size());
        keyOfSlot[static_cast<std::size_t>(slot)] = number;
        keys_.emplace_back(key);
        longestKey_ = std::max(longestKey_, key.size());
        if (!lineKey) {
            oddKeys.push_back(number);
            if (key.empty())
                emptyKey_ = number;
            continue; // any other: never found, no line has such a key
        }
        mayStartKey_[static_cast<unsigned char>(key.front())] = true;
        lineStarts_.Add(static_cast<unsigned char>(key.front()));
        lineStarts_.Add(0xEF); // the first byte of a UTF-8 byte-order mark, which may come before any key
        lineStarts_.AddKey(key);
        if (key.size() < LongKey)
            lengths_[key.size() / 64] |= std::uint64_t(1) << (key.size() % 64);
        else
            hasLongKeys_ = true;
        for (const char c : key)
            wordKeys_ = wordKeys_ && static_cast<unsigned char>(c) > 32;
        entry.length = static_cast<std::uint32_t>(key.size());
        entry.key = number;
        filter_[hash / 64] |= std::uint64_t(1) << (hash % 64);
        std::size_t at = Place(hash);
        while (table_[at].key >= 0)
            at = (at + 1) % TableSize;
        table_[at] = entry;
    }
    // Where no key holds a blank, a key ends at its first blank or "=": a line whose first word is
    // no option key is passed on in bulk with the lines around it and never reaches the lookup.
    if (wordKeys_)
        lineStarts_.UseWordFilter();
    // No reader of option lines needs a line on its own for its break: every save keeps the breaks.
    lineStarts_.LeaveOutLoneBreaks();
    // The slots of each key, in slot order, side by side.
    slotStart_.assign(keys_.size() + 1, 0);
    for (int slot = 0; slot < table.OptionCount; ++slot)
        ++slotStart_[static_cast<std::size_t>(keyOfSlot[static_cast<std::size_t>(slot)]) + 1];
    for (std::size_t key = 0; key < keys_.size(); ++key)
        slotStart_[key + 1] += slotStart_[key];
    slots_.resize(static_cast<std::size_t>(table.OptionCount));
    std::vector<int> filled(slotStart_.begin(), slotStart_.end() - 1);
    for (int slot = 0; slot < table.OptionCount; ++slot)
        slots_[static_cast<std::size_t>(filled[static_cast<std::size_t>(keyOfSlot[static_cast<std::size_t>(slot)])]++)] = slot;
    keyOfSlot_.assign(keyOfSlot.begin(), keyOfSlot.begin() + table.OptionCount);
}

} // namespace optswitch
