// SPDX-License-Identifier: MIT
// Reports the tips of the running optswitch.exe window, for the end-to-end test under Wine: how many
// controls have a tip, whether a tip is on screen, and its text (UTF-8), one line:
//   tools=N shown=0|1 text=TEXT
// Status 1 when no window of the program runs.
#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {

struct Search {
    HWND owner;
    HWND tips = nullptr;
};

BOOL CALLBACK FindTips(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t className[64] {};
    GetClassNameW(window, className, 64);
    if (GetWindow(window, GW_OWNER) == search->owner && lstrcmpiW(className, TOOLTIPS_CLASSW) == 0) {
        search->tips = window;
        return FALSE;
    }
    return TRUE;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain()
{
    Search search {FindWindowW(L"optswitch.MainWindow", nullptr)};
    if (!search.owner)
        return 1;
    EnumWindows(FindTips, reinterpret_cast<LPARAM>(&search));
    LRESULT tools = 0;
    bool shown = false;
    std::wstring text;
    if (search.tips) {
        tools = SendMessageW(search.tips, TTM_GETTOOLCOUNT, 0, 0);
        shown = IsWindowVisible(search.tips) != FALSE;
        // A tip window's text is the text of the tool it shows.
        text.resize(4096);
        text.resize(static_cast<std::size_t>(SendMessageW(search.tips, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    }
    const std::string line = "tools=" + std::to_string(tools) + " shown=" + (shown ? "1" : "0") + " text=" + Utf8(text) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
