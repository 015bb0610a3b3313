// SPDX-License-Identifier: MIT
// Reads the running optswitch.exe window as the system and its tools see it, and plays the system's
// part, for the end-to-end tests under Wine. One line on standard output per command:
//   log                 the log list: count=N top=T rows=R (its lines, the first in view, how many show)
//   style               minimize=0|1 (whether the frame has a minimise button)
//   place               window=L,T,R,B work=L,T,R,B (the frame and its monitor's work area)
//   focus               the control with the keyboard focus: class=C id=N parent=C text=T
//   query-end-session   sends WM_QUERYENDSESSION (a logoff) and waits for the answer: answer=0|1
//   end-session         sends WM_ENDSESSION (the session ends): sent
//   profile-box         the profile box as accessibility clients read it: name=N value=V
//   save-answering MS   clicks "Mentés" (its notification, posted) and, until the title loses its
//                       " *" (the save is done) or MS milliseconds passed, asks the window whether
//                       it answers (WM_NULL, 1 s at most each): pings=N unanswered=U slowest=MS saved=0|1 took=MS
//   box-text CAPTION    the text of the message box with that caption: text=TEXT
//   console PROGRAM ARG...  starts PROGRAM from a console of the probe's own, as from a command
//                       prompt, waits for it to end, and reads the
//                       console's screen: status=N, then the screen's lines that are not empty
//   bare PROGRAM ARG... starts PROGRAM as a shortcut does: no console and no standard handles;
//                       waits for it to end: status=N
// Status 1 when no window of the program (or no such box) is there.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

int Say(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[128] {};
    if (window)
        GetClassNameW(window, name, 128);
    return name;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A control's text as it tells it (another program's edit field keeps its own text, which
// GetWindowText does not ask for).
std::wstring TextAsTold(HWND control)
{
    std::wstring text(4096, L'\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 5000, &length))
        length = 0;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string Rect(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

HWND Child(HWND parent, const wchar_t* className)
{
    return FindWindowExW(parent, nullptr, className, nullptr);
}

// The log list: inside the "LOG" frame, the window's only list box.
HWND LogList(HWND window)
{
    for (HWND frame = Child(window, L"Button"); frame; frame = FindWindowExW(window, frame, L"Button", nullptr))
        if (HWND list = Child(frame, L"ListBox"))
            return list;
    return nullptr;
}

// A command line word, quoted as the C run-time reads it back.
std::wstring Quoted(const std::wstring& word)
{
    std::wstring text = L"\"";
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::size_t backslashes = 0;
        while (i < word.size() && word[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == word.size()) {
            text.append(backslashes * 2, L'\\');
            break;
        }
        if (word[i] == L'"')
            text.append(backslashes * 2 + 1, L'\\');
        else
            text.append(backslashes, L'\\');
        text += word[i];
    }
    return text + L"\"";
}

int InConsole(int argc, wchar_t* argv[])
{
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);
    // The answer goes where the probe's output was sent; the console is the program's to write to.
    const HANDLE answer = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole())
        return 1;
    // Started as a command prompt starts it: no handles given, the console is the probe's. (Wine
    // hands a window program the console's handles then. Given none at all, the program did not
    // end under Wine 8, waiting in its message box: that case is not played here.)
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string text = "status=" + std::to_string(status) + "\n";
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen, &info)) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD {0, row}, &read);
            std::wstring shown = line.substr(0, read);
            shown.erase(shown.find_last_not_of(L' ') + 1);
            if (!shown.empty())
                text += Utf8(shown) + "\n";
        }
    }
    DWORD written = 0;
    WriteFile(answer, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}

int Bare(int argc, wchar_t* argv[])
{
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);
    // No console to attach to, and no standard handles: what a program started from a shortcut or
    // Explorer has.
    FreeConsole();
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The console is gone: the answer goes to the standard output handle, which stays.
    return Say("status=" + std::to_string(status));
}

// Clicks "Mentés" as the button tells it to the window, then asks the window, over and over, whether
// it answers, the way the system finds a window hung. Its answers are timed until the save is done.
int SaveAnswering(HWND window, int patience)
{
    HWND save = nullptr;
    for (HWND button = Child(window, L"Button"); button; button = FindWindowExW(window, button, L"Button", nullptr))
        if (TextOf(button) == L"Ment\u00e9s")
            save = button;
    if (!save)
        return 1;
    using Clock = std::chrono::steady_clock;
    const auto milliseconds = [](Clock::duration time) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
    };
    const auto unsaved = [window] {
        const std::wstring title = TextOf(window);
        return title.size() >= 2 && title.compare(title.size() - 2, 2, L" *") == 0;
    };
    if (!unsaved())
        return 1; // no click to save
    const auto start = Clock::now();
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(save), BN_CLICKED), reinterpret_cast<LPARAM>(save));
    int pings = 0;
    int unanswered = 0;
    long long slowest = 0;
    bool saved = false;
    while (milliseconds(Clock::now() - start) < patience) {
        const auto asked = Clock::now();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result))
            ++unanswered;
        ++pings;
        slowest = std::max(slowest, milliseconds(Clock::now() - asked));
        if (!unsaved()) {
            saved = true;
            break;
        }
        Sleep(20);
    }
    return Say("pings=" + std::to_string(pings) + " unanswered=" + std::to_string(unanswered) + " slowest=" + std::to_string(slowest)
        + " saved=" + (saved ? "1" : "0") + " took=" + std::to_string(milliseconds(Clock::now() - start)));
}

// IAccessible's interface id, spelled out: the import library's IID_IAccessible is no data.
constexpr GUID AccessibleInterface {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The profile box as a screen reader reads it: its accessible object's name and value.
int ProfileBox(HWND window)
{
    const HWND box = Child(window, L"ComboBox");
    if (!box)
        return 1;
    CoInitialize(nullptr);
    IAccessible* object = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), AccessibleInterface, reinterpret_cast<void**>(&object));
    if (FAILED(found) || !object)
        return Say("no accessible object: " + std::to_string(static_cast<unsigned long>(found))), 1;
    VARIANT self {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto read = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        BSTR text = nullptr;
        std::wstring result;
        if (SUCCEEDED((object->*get)(self, &text)) && text)
            result.assign(text, SysStringLen(text));
        SysFreeString(text);
        return Utf8(result);
    };
    const std::string name = read(&IAccessible::get_accName);
    const std::string value = read(&IAccessible::get_accValue);
    object->Release();
    CoUninitialize();
    return Say("name=" + name + " value=" + value);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"console" && argc > 2)
        return InConsole(argc, argv);
    if (command == L"bare" && argc > 2)
        return Bare(argc, argv);
    if (command == L"box-text" && argc == 3) {
        const HWND box = FindWindowW(L"#32770", argv[2]);
        if (!box)
            return 1;
        // A message box's text is its static control with the id 0xFFFF.
        return Say("text=" + Utf8(TextOf(GetDlgItem(box, 0xFFFF))));
    }

    const HWND window = FindWindowW(L"optswitch.MainWindow", nullptr);
    if (!window)
        return 1;
    if (command == L"log") {
        const HWND list = LogList(window);
        if (!list)
            return 1;
        RECT client {};
        GetClientRect(list, &client);
        const LRESULT itemHeight = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
        const LRESULT rows = itemHeight > 0 ? (client.bottom - client.top) / itemHeight : 0;
        return Say("count=" + std::to_string(SendMessageW(list, LB_GETCOUNT, 0, 0)) + " top="
            + std::to_string(SendMessageW(list, LB_GETTOPINDEX, 0, 0)) + " rows=" + std::to_string(rows));
    }
    if (command == L"style")
        return Say(std::string("minimize=") + ((GetWindowLongW(window, GWL_STYLE) & WS_MINIMIZEBOX) ? "1" : "0"));
    if (command == L"place") {
        RECT frame {};
        GetWindowRect(window, &frame);
        MONITORINFO monitor {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        return Say("window=" + Rect(frame) + " work=" + Rect(monitor.rcWork));
    }
    if (command == L"focus") {
        GUITHREADINFO thread {};
        thread.cbSize = sizeof thread;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread))
            return 1;
        const HWND focus = thread.hwndFocus;
        return Say("class=" + Utf8(ClassOf(focus)) + " id=" + std::to_string(focus ? GetDlgCtrlID(focus) : 0)
            + " parent=" + Utf8(ClassOf(focus ? GetParent(focus) : nullptr)) + " text=" + Utf8(focus ? TextAsTold(focus) : std::wstring()));
    }
    if (command == L"query-end-session") {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &answer))
            return 1;
        return Say("answer=" + std::to_string(answer ? 1 : 0));
    }
    if (command == L"end-session") {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
        return Say("sent");
    }
    if (command == L"profile-box")
        return ProfileBox(window);
    if (command == L"save-answering" && argc == 3)
        return SaveAnswering(window, std::stoi(argv[2]));
    Say("usage: win32_window_probe log | style | place | focus | query-end-session | end-session | "
        "profile-box | save-answering MS | box-text CAPTION | console PROGRAM ARG... | bare PROGRAM ARG...");
    return 2;
}
