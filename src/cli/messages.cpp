// SPDX-License-Identifier: MIT
#include "cli/messages.h"

#include "cli/shown_text.h"
#include "cli/text_output.h"

namespace optswitch::cli {

void ReportError(std::string_view text)
{
    Err() << "optswitch-cli: " << ShownError(text) << "\n";
}

void ReportWarning(std::string_view text)
{
    Err() << "optswitch-cli: warning: " << ShownError(text) << "\n";
}

// A notice has an error's prefix; the flush makes it appear at once, before a save that may then
// wait.
void ReportNotice(std::string_view text)
{
    ReportError(text);
    Err().Flush();
}

} // namespace optswitch::cli
