// SPDX-License-Identifier: MIT
#include "win32/error_box.h"

#include "window/application_title.h"
#include "win32/shown_text.h"

#include <vector>

namespace optswitch {

void ShowErrorBox(HWND owner, const std::wstring& caption, const std::wstring& text)
{
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

std::wstring ApplicationTitleText()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats; a 300-character path fails at 260 and fits at 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring file(path.begin(), path.end());
    // Only the file name is kept: everything up to the last backslash, slash or colon is dropped.
    const auto separator = file.find_last_of(L"\\/:");
    if (separator != std::wstring::npos)
        file.erase(0, separator + 1);
    return ShownText(ApplicationTitle(Utf8(file)));
}

} // namespace optswitch
