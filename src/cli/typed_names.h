// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace optswitch::cli {

// A profile name or option key as typed on a command line, matched to the bytes it stands for.
// A command line holds text (on Windows always Unicode), while a folder name or a key of an ANSI
// config.ini may be bytes in the legacy code page: such a name is reached by the text it shows as,
// as list and show print it for people (ShownText, or ShownName with its escapes), or as a script
// that read that text from a pipe byte by byte as ISO 8859-1 passes it on (Wine's cmd does).
// Returns the candidate whose bytes are `typed`; else the one candidate that shows as `typed`;
// nothing when none does. Throws Error, naming `what` ("profile", "option"), when several
// candidates show as `typed` and none is it byte for byte: look-alikes that text cannot tell apart.
std::optional<std::string> MatchTyped(const std::string& typed, const std::vector<std::string>& candidates, const char* what);

} // namespace optswitch::cli
