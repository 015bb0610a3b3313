#pragma once

#include "option_table.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace optswitch {

// The option keys with the slots that carry each, so that every line of a profile file costs
// one key lookup however many options there are.
class KeyIndex {
public:
    explicit KeyIndex(const OptionTable& table);

    // The number of the line's key among the distinct option keys, or -1.
    int FindKeyOf(std::string_view line) const;

    std::size_t KeyCount() const { return slotsOfKey_.size(); }
    const std::vector<int>& Slots(int key) const { return slotsOfKey_[key]; }

private:
    static constexpr int BlankLine = 256;
    std::array<bool, 257> mayStartKey_ {};
    std::unordered_map<std::string_view, int> index_;
    std::vector<std::vector<int>> slotsOfKey_;
};

} // namespace optswitch
