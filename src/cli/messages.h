// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace optswitch::cli {

// Every line optswitch-cli writes on standard error begins with its name, as other tools' do, so
// that a script's log tells whose message it is: "optswitch-cli: TEXT" for an error and for what
// a save has to tell, "optswitch-cli: warning: TEXT" for a warning. The text is shown as
// ShownError shows it (one line; control characters as escapes). A text of several lines (the
// first-run advice) has the name on its first line only.
void ReportError(std::string_view text);
void ReportWarning(std::string_view text);
void ReportNotice(std::string_view text); // also flushed at once: a save may wait after it

} // namespace optswitch::cli
