#include "key_index.h"

#include "fields.h"

namespace optswitch {

KeyIndex::KeyIndex(const OptionTable& table)
{
    for (int slot = 0; slot < table.OptionCount; ++slot) {
        const std::string_view key = table.OptionKeys[slot];
        const auto [entry, added] = index_.try_emplace(key, static_cast<int>(slotsOfKey_.size()));
        if (added)
            slotsOfKey_.emplace_back();
        slotsOfKey_[entry->second].push_back(slot);
        if (key.empty()) {
            // An empty key is the key of a blank line and of a line that begins with "=".
            mayStartKey_[BlankLine] = true;
            mayStartKey_['='] = true;
        } else {
            mayStartKey_[static_cast<unsigned char>(key.front())] = true;
        }
    }
}

int KeyIndex::FindKeyOf(std::string_view line) const
{
    // Most lines are ruled out by their first byte, before their key is cut out and hashed.
    std::size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
        ++first;
    if (!mayStartKey_[first < line.size() ? static_cast<unsigned char>(line[first]) : BlankLine])
        return -1;
    const auto entry = index_.find(KeyOf(line));
    return entry == index_.end() ? -1 : entry->second;
}

} // namespace optswitch
