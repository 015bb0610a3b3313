// SPDX-License-Identifier: MIT
// Plays another Windows program beside optswitch.exe in the Wine tests of the window:
//   hold FILE MILLISECONDS  holds FILE's save lock (the byte the programs lock, far past any
//                           file's end) for that long; prints "held" once it holds it.
//   answers MILLISECONDS    sends the window a message that asks nothing, again and again for that
//                           long, and fails unless the window answered each within a second (what
//                           the system does before it calls a window "Not responding").
//   state                   prints what the window shows of the files it follows: "profiles N"
//                           (the profile box's entries) and "reloads N" (the log's lines that
//                           tell a reload of the shown profile), one per line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int Hold(const wchar_t* file, DWORD milliseconds)
{
    const HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    OVERLAPPED where {};
    where.OffsetHigh = 0x7fffffff;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        std::fprintf(stderr, "cannot lock the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(milliseconds);
    CloseHandle(handle);
    return 0;
}

int Answers(DWORD milliseconds)
{
    const HWND window = FindWindowW(L"optswitch.MainWindow", nullptr);
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    int asked = 0;
    int answered = 0;
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        DWORD_PTR result = 0;
        ++asked;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result))
            ++answered;
        Sleep(100);
    }
    std::printf("answered %d of %d\n", answered, asked);
    return answered == asked ? 0 : 1;
}

// The window's first child of class `className` (the profile box, the log list).
HWND ChildOfClass(HWND window, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        HWND found;
    } search {className, nullptr};
    EnumChildWindows(
        window, [](HWND child, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t name[64] {};
            GetClassNameW(child, name, 64);
            if (_wcsicmp(name, search->className) != 0)
                return TRUE;
            search->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int State()
{
    const HWND window = FindWindowW(L"optswitch.MainWindow", nullptr);
    const HWND box = window ? ChildOfClass(window, L"ComboBox") : nullptr;
    const HWND log = window ? ChildOfClass(window, L"ListBox") : nullptr;
    if (!box || !log) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    const LRESULT lines = SendMessageW(log, LB_GETCOUNT, 0, 0);
    int reloads = 0;
    for (LRESULT line = 0; line < lines; ++line) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(log, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0)) + 1, L'\0');
        SendMessageW(log, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
        reloads += std::wcsstr(text.c_str(), L" reloaded: ") != nullptr;
    }
    std::printf("profiles %ld\nreloads %d\n", static_cast<long>(SendMessageW(box, CB_GETCOUNT, 0, 0)), reloads);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc == 4 && std::wstring(argv[1]) == L"hold")
        return Hold(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wstring(argv[1]) == L"answers")
        return Answers(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 2 && std::wstring(argv[1]) == L"state")
        return State();
    std::fprintf(stderr, "usage: win32_window_driver hold FILE MILLISECONDS | answers MILLISECONDS | state\n");
    return 2;
}
