// SPDX-License-Identifier: MIT
#include "core/key_index.h"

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
    for (int slot = 0; slot < table.OptionCount; ++slot) {
        const std::string_view key = table.OptionKeys[slot];
        int number = 0;
        while (number < static_cast<int>(keys_.size()) && keys_[number] != key)
            ++number;
        if (number < static_cast<int>(keys_.size())) {
            slotsOfKey_[number].push_back(slot);
            continue;
        }
        keys_.emplace_back(key);
        slotsOfKey_.push_back({slot});
        if (key.empty()) {
            emptyKey_ = number;
            continue;
        }
        if (!CanBeLineKey(key))
            continue; // never found: no line has such a key
        mayStartKey_[static_cast<unsigned char>(key.front())] = true;
        lineStarts_.Add(static_cast<unsigned char>(key.front()));
        lineStarts_.Add(0xEF); // the first byte of a UTF-8 byte-order mark, which may come before any key
        if (key.size() < LongKey)
            lengths_[key.size() / 64] |= std::uint64_t(1) << (key.size() % 64);
        else
            hasLongKeys_ = true;
        for (const char c : key)
            wordKeys_ = wordKeys_ && static_cast<unsigned char>(c) > 32;
        Entry entry;
        Words(key, key.size(), entry.head, entry.tail);
        entry.length = static_cast<std::uint32_t>(key.size());
        entry.key = number;
        const std::size_t hash = Hash(entry.head, entry.tail, key.size());
        filter_[hash / 64] |= std::uint64_t(1) << (hash % 64);
        std::size_t at = Place(hash);
        while (table_[at].key >= 0)
            at = (at + 1) % TableSize;
        table_[at] = entry;
    }
}

} // namespace optswitch
