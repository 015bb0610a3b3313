// SPDX-License-Identifier: MIT
#include "cli/typed_names.h"

#include "cli/shown_text.h"
#include "core/errors.h"

#include <algorithm>

namespace optswitch::cli {

std::optional<std::string> MatchTyped(const std::string& typed, const std::vector<std::string>& candidates, const char* what)
{
    if (std::find(candidates.begin(), candidates.end(), typed) != candidates.end())
        return typed;
    std::vector<const std::string*> alike;
    for (const auto& candidate : candidates)
        if (ShownText(candidate) == typed || ShownName(candidate) == typed)
            alike.push_back(&candidate);
    if (alike.empty())
        return std::nullopt;
    if (alike.size() > 1)
        throw Error("\"" + typed + "\" shows as " + std::to_string(alike.size()) + " " + what
            + "s that look alike; --json gives their exact bytes");
    return *alike.front();
}

} // namespace optswitch::cli
