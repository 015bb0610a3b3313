// SPDX-License-Identifier: MIT
#include "cli/typed_names.h"

#include "cli/shown_text.h"
#include "core/console_text.h"
#include "core/errors.h"

#include <algorithm>

namespace optswitch::cli {

namespace {

// The text of `bytes` taken one byte a character (ISO 8859-1), in UTF-8.
std::string Latin1Text(const std::string& bytes)
{
    std::string text;
    for (const unsigned char byte : bytes) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            text += static_cast<char>(0xc0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return text;
}

// How `shown` comes back from a script that took list's output for ISO 8859-1: on Windows text for
// people goes to a pipe in the legacy code page (RedirectedOutputCodePage), and some readers (Wine's
// cmd in "for /f") widen those bytes one to a character, whatever the code page. Empty where the
// output is not in a legacy code page.
std::string MisreadAsLatin1(const std::string& shown)
{
    const unsigned codePage = RedirectedOutputCodePage();
    std::string bytes;
    if (codePage == 0 || !EncodeInCodePage(shown, codePage, bytes) || bytes == shown)
        return {};
    return Latin1Text(bytes);
}

} // namespace

std::optional<std::string> MatchTyped(const std::string& typed, const std::vector<std::string>& candidates, const char* what)
{
    if (std::find(candidates.begin(), candidates.end(), typed) != candidates.end())
        return typed;
    std::vector<const std::string*> alike;
    for (const auto& candidate : candidates)
        if (ShownText(candidate) == typed || ShownName(candidate) == typed || MisreadAsLatin1(ShownText(candidate)) == typed)
            alike.push_back(&candidate);
    if (alike.empty())
        return std::nullopt;
    if (alike.size() > 1)
        throw Error("\"" + typed + "\" shows as " + std::to_string(alike.size()) + " " + what
            + "s that look alike; --json gives their exact bytes");
    return *alike.front();
}

} // namespace optswitch::cli
