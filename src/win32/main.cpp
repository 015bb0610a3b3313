// SPDX-License-Identifier: MIT
#include "core/config_location.h"
#include "core/program_arguments.h"
#include "core/wide_text.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "window/window_arguments.h"

#include <commctrl.h>
#include <objbase.h>

#include <iostream>

using namespace optswitch;

namespace {

bool Usable(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Writes `text` to a console as characters, or to a file or pipe as its UTF-8 bytes.
void Write(HANDLE handle, const std::string& text)
{
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        std::wstring wide = WideText(text);
        std::wstring lines;
        for (const wchar_t c : wide)
            lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
        DWORD written = 0;
        WriteConsoleW(handle, lines.c_str(), static_cast<DWORD>(lines.size()), &written, nullptr);
        return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The help, the version or a usage error where the user sees it. A program of the window
// subsystem has no standard output of its own: the text goes where its output was sent (a file,
// a pipe), else to the console it was started from, else (a shortcut, Explorer) into a message box.
void Tell(const EarlyAnswer& answer)
{
    const HANDLE handle = GetStdHandle(answer.isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (Usable(handle)) {
        Write(handle, answer.text);
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            // The shell has already written its prompt: the text starts on a line of its own.
            Write(console, "\n" + answer.text);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    MessageBoxW(nullptr, WideText(answer.text).c_str(), ApplicationTitleText().c_str(),
        MB_OK | (answer.isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace

// The program: the one window, shown once its start-up sequence succeeded; status 1 when it failed,
// 2 for a usage error. config.ini is looked for where the other programs look (config_location.h).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The arguments from the wide command line, as UTF-8: a --dir outside the ANSI code page works.
    ProgramArguments words(0, nullptr);
    WindowArguments arguments;
    if (const auto answer = AnswerWindowArguments(words.Count(), words.Values(), false, arguments)) {
        Tell(*answer);
        return answer->status;
    }

    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES}; // the tab classes hold the tips
    InitCommonControlsEx(&controls);
    // Accessibility clients get the profile box's object through COM (profile_box_accessible.h).
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct ComUser {
        bool initialized;
        ~ComUser()
        {
            if (initialized)
                CoUninitialize();
        }
    } const comUser {SUCCEEDED(com)};

    const ConfigLocation location = LocateConfig(DefaultConfigSearch(arguments.dir));
    if (const std::string notFound = NotFoundText(location); !notFound.empty())
        std::cerr << "optswitch: " << notFound << std::endl;
    MainWindow window(location.folder);
    if (!window.Start(location.folder, FirstRunHelp(DefaultConfigSearch(arguments.dir), location)))
        return 1;
    window.Show(show);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager gives the window Tab and the arrow keys between its controls.
        if (!window.Handle() || !IsDialogMessageW(window.Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        window.KeepFocusInView();
    }
    return static_cast<int>(message.wParam);
}
