// SPDX-License-Identifier: MIT
// Plays another Windows program beside optswitch.exe in the Wine tests of the window:
//   hold FILE MILLISECONDS  holds FILE's save lock (the byte the programs lock, far past any
//                           file's end) for that long; prints "held" once it holds it.
//   answers MILLISECONDS    sends the window a message that asks nothing, again and again for that
//                           long, and fails unless the window answered each within a second (what
//                           the system does before it calls a window "Not responding").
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

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc == 4 && std::wstring(argv[1]) == L"hold")
        return Hold(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wstring(argv[1]) == L"answers")
        return Answers(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    std::fprintf(stderr, "usage: win32_window_driver hold FILE MILLISECONDS | answers MILLISECONDS\n");
    return 2;
}
