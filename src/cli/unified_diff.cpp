#include "unified_diff.h"

#include <algorithm>
#include <vector>

namespace optswitch::cli {

std::string UnifiedDiff(const LineList& before, const LineList& after, const std::string& label)
{
    constexpr std::size_t Context = 3;
    const std::size_t count = std::min(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < count; ++i)
        if (before[i] != after[i])
            changed.push_back(i);
    if (changed.empty())
        return {};

    std::string diff = "--- " + label + "\n+++ " + label + "\n";
    for (std::size_t first = 0; first < changed.size();) {
        // A hunk takes every change whose context touches the previous one's.
        std::size_t last = first;
        while (last + 1 < changed.size() && changed[last + 1] - changed[last] <= 2 * Context)
            ++last;
        const std::size_t from = changed[first] >= Context ? changed[first] - Context : 0;
        const std::size_t to = std::min(count, changed[last] + Context + 1);
        const std::string range = std::to_string(from + 1) + "," + std::to_string(to - from);
        diff += "@@ -" + range + " +" + range + " @@\n";
        for (std::size_t i = from; i < to; ++i) {
            if (before[i] == after[i]) {
                diff += " " + before[i] + "\n";
            } else {
                diff += "-" + before[i] + "\n";
                diff += "+" + after[i] + "\n";
            }
        }
        first = last + 1;
    }
    return diff;
}

} // namespace optswitch::cli
