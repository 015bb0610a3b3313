// SPDX-License-Identifier: MIT
#include "win32/main_window.h"

#include "win32/error_box.h"
#include "win32/folder_changes.h"
#include "win32/profile_box_accessible.h"
#include "win32/scroll_box.h"
#include "win32/shown_text.h"
#include "core/paths.h"
#include "core/wide_text.h"
#include "window/window_design.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

using namespace optswitch;

namespace {

// The window's class name, by which probes and tests find it.
const std::wstring& WindowClassName()
{
    static const std::wstring name = WideText(design::object_name::Win32WindowClass);
    return name;
}

// The window's design (window/window_design.h) in the system's types.
constexpr SIZE ClientSize {design::ClientWidth, design::ClientHeight};
constexpr POINT WindowPosition {design::WindowLeft, design::WindowTop};
constexpr int ItemHeight = 13;
constexpr int DroppedItems = 12;
using design::RowHeight;
using design::RowLeft;
using design::RowTop;
using design::RowWidth;

enum ControlId { ProfileBoxId = 101,
    SaveButtonId,
    OptionPanelId,
    LogFrameId,
    LogListId };
constexpr UINT ProfilePickedMessage = WM_APP + 1;
constexpr UINT ListClosedUnpickedMessage = WM_APP + 2;
constexpr UINT FolderChangeMessage = WM_APP + 3;

// Puts `text` on the clipboard as Unicode text; nothing happens when the clipboard is busy.
void CopyToClipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(memory)) {
            std::memcpy(target, text.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// Another program's save comes as a burst of changes (a temporary file, a rename, writes): the
// files are looked at when ChangeDelay says (once the notices pause, at least every MaxWait).
constexpr UINT_PTR ChangeDelayTimerId = 1;

// The system's DPI functions, where it has them (Windows 10 1607 and later).
UINT DpiOf(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi ? dpi : 96;
}

RECT WindowRectFor(SIZE client, DWORD style, DWORD exStyle, UINT dpi)
{
    RECT rect {0, 0, client.cx, client.cy};
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

void Place(HWND control, const design::Box& box, int (*scaled)(const MainWindow*, int), const MainWindow* window, int dy = 0)
{
    SetWindowPos(control, nullptr, scaled(window, box.left), scaled(window, box.top) + dy, scaled(window, box.width),
        scaled(window, box.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Control(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent, int id = 0)
{
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// The change time of the file at `path` (moved by every write and every change of its
// attributes, whatever its write time says), or 0 when it cannot be asked.
LONGLONG ChangeTimeOf(const std::string& path)
{
    const HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FILE_BASIC_INFO info {};
    const bool asked = GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info);
    CloseHandle(file);
    return asked ? info.ChangeTime.QuadPart : 0;
}

constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

} // namespace

MainWindow::MainWindow(const std::string& appDir)
{
    controller_.BeginStart(appDir);
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = WindowClassName().c_str();
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;

    const RECT frame = WindowRectFor(ClientSize, WindowStyle, WindowExStyle, 96);
    window_ = CreateWindowExW(WindowExStyle, WindowClassName().c_str(), WideText(design::Title).c_str(), WindowStyle, WindowPosition.x, WindowPosition.y,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);

    // Created in tab order: the dialog manager moves the focus in the order of creation. The
    // keyboard starts in the profile box and goes on through the rows of the option panel, "Mentés" and the log.
    profileBox_ = Control(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, window_, ProfileBoxId);
    optionPanel_ = CreateScrollBox(window_, OptionPanelId, 0, 0, 0, 0);
    saveButton_ = Control(L"BUTTON", WideText(design::SaveCaption), WS_TABSTOP | BS_PUSHBUTTON, 0, window_, SaveButtonId);
    logFrame_ = Control(L"BUTTON", WideText(design::LogCaption), BS_GROUPBOX, WS_EX_CONTROLPARENT, window_, LogFrameId);
    logList_ = Control(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, logFrame_, LogListId);

    // Accessibility clients read the box as named "Profile", with the entry it shows as its value.
    SetWindowSubclass(profileBox_, ProfileBoxProc, 2, reinterpret_cast<DWORD_PTR>(this));
    // Characters typed into the box's edit field go through the controller's typed-key filter first.
    COMBOBOXINFO box {};
    box.cbSize = sizeof box;
    if (GetComboBoxInfo(profileBox_, &box) && box.hwndItem)
        SetWindowSubclass(box.hwndItem, ProfileEditProc, 1, reinterpret_cast<DWORD_PTR>(this));

    UseDpi(DpiOf(window_));
    PlaceOnWorkArea();
    folderChanges_ = std::make_unique<FolderChanges>(window_, FolderChangeMessage);
}

MainWindow::~MainWindow()
{
    if (window_)
        DestroyWindow(window_);
    if (font_)
        DeleteObject(font_);
}

void MainWindow::Show(int how)
{
    ShowWindow(window_, how);
    UpdateWindow(window_);
    SetFocus(profileBox_);
}

int MainWindow::Scaled(int designPixels) const
{
    return MulDiv(designPixels, static_cast<int>(dpi_), 96);
}

// Takes the window's pixels per inch: the font and every position and size follow it.
void MainWindow::UseDpi(UINT dpi)
{
    dpi_ = dpi;
    HFONT old = font_;
    font_ = CreateFontW(-Scaled(design::FontPixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    for (HWND control : {logFrame_, logList_, saveButton_, profileBox_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (std::size_t slot = 0; slot < optionFrames_.size(); ++slot) {
        SendMessageW(optionFrames_[slot], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        for (HWND button : optionButtons_[slot])
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    if (old)
        DeleteObject(old);
    LayOut();
}

void MainWindow::LayOut()
{
    const auto scaled = [](const MainWindow* window, int pixels) { return window->Scaled(pixels); };
    Place(logFrame_, design::LogFrame, scaled, this);
    Place(logList_, design::LogList, scaled, this);
    SendMessageW(logList_, LB_SETITEMHEIGHT, 0, Scaled(ItemHeight));
    Place(optionPanel_, design::OptionPanel, scaled, this);
    Place(saveButton_, design::SaveButton, scaled, this);
    // A drop-down box's height covers its dropped list; the closed box is as high as its field.
    SetWindowPos(profileBox_, nullptr, Scaled(design::ProfileBox.left), Scaled(design::ProfileBox.top), Scaled(design::ProfileBox.width),
        Scaled(design::ProfileBox.height + DroppedItems * ItemHeight + 2), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(profileBox_, CB_SETITEMHEIGHT, 0, Scaled(ItemHeight));
    SendMessageW(profileBox_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scaled(design::ProfileBox.height - 6));

    const POINT scrolled = ScrollBoxOffset(optionPanel_);
    for (int slot = 0; slot < static_cast<int>(optionFrames_.size()); ++slot)
        PlaceRow(slot, scrolled);
    SetScrollBoxContent(optionPanel_, optionFrames_.empty() ? 0 : Scaled(RowLeft + RowWidth),
        optionFrames_.empty() ? 0 : Scaled(RowTop + RowHeight * static_cast<int>(optionFrames_.size())));

    const RECT frame = WindowRectFor(ClientSize, WindowStyle, WindowExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, Scaled(ClientSize.cx) + (frame.right - frame.left - ClientSize.cx),
        Scaled(ClientSize.cy) + (frame.bottom - frame.top - ClientSize.cy), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// The window stands at its design position, moved up and to the left as far as it takes to lie
// on the work area of the monitor there: grown with the pixels per inch, it would otherwise run
// off a small screen's edge (or under the taskbar). A window larger than the work area starts at
// its top left corner, so that the caption and the profile box are on the screen.
void MainWindow::PlaceOnWorkArea()
{
    RECT frame {};
    GetWindowRect(window_, &frame);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(WindowPosition, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const auto fit = [](LONG position, LONG size, LONG first, LONG end) { return std::max(first, std::min(position, end - size)); };
    SetWindowPos(window_, nullptr, fit(WindowPosition.x, frame.right - frame.left, work.left, work.right),
        fit(WindowPosition.y, frame.bottom - frame.top, work.top, work.bottom), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::PlaceRow(int slot, POINT scrolled)
{
    SetWindowPos(optionFrames_[slot], nullptr, Scaled(RowLeft) - scrolled.x, Scaled(RowTop + RowHeight * slot) - scrolled.y,
        Scaled(RowWidth), Scaled(RowHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    const auto scaled = [](const MainWindow* window, int pixels) { return window->Scaled(pixels); };
    Place(optionButtons_[slot][0], design::OnButton, scaled, this);
    Place(optionButtons_[slot][1], design::OffButton, scaled, this);
}

void MainWindow::CreateRow(int slot, const std::string& caption)
{
    // The frame holds its two buttons as its only children, so checking one clears the other and
    // rows stay independent of each other. Its text is the whole caption, which a screen reader
    // reads as the row's name, however much of it the frame shows.
    HWND frame = Control(L"BUTTON", ShownCaption(caption), BS_GROUPBOX, WS_EX_CONTROLPARENT, optionPanel_);
    HWND on = Control(L"BUTTON", WideText(design::OnCaption), WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, frame);
    HWND off = Control(L"BUTTON", WideText(design::OffCaption), BS_AUTORADIOBUTTON, 0, frame);
    for (HWND control : {frame, on, off})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // A caption longer than its row is cut on screen; the whole of it is at hand as the tip of the
    // row and of its buttons.
    const std::wstring shown = ShownName(caption);
    if (TextWidth(shown) > Scaled(RowWidth - 20)) {
        // The frame and the buttons pass the mouse to their tip themselves (RowFrameProc, RowButtonProc).
        for (HWND control : {frame, on, off})
            AddTip(control, shown);
        // A disabled row takes no mouse: the scroll box below it shows its tip over the row's place.
        TTTOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        tool.hwnd = optionPanel_;
        tool.uId = static_cast<UINT_PTR>(slot) + 1;
        tool.lpszText = const_cast<wchar_t*>(shown.c_str());
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        if (tippedSlots_.empty())
            SetWindowSubclass(optionPanel_, ScrollBoxTipsProc, 1, reinterpret_cast<DWORD_PTR>(this));
        tippedSlots_.push_back(slot);
    }
    optionFrames_.push_back(frame);
    optionButtons_.push_back({on, off});
    // The buttons tell their frame of a click; the frame passes it on as the user's.
    SetWindowSubclass(frame, RowFrameProc, static_cast<UINT_PTR>(slot), reinterpret_cast<DWORD_PTR>(this));
    for (HWND button : {on, off})
        SetWindowSubclass(button, RowButtonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    PlaceRow(static_cast<int>(optionFrames_.size()) - 1, ScrollBoxOffset(optionPanel_));
    SetScrollBoxContent(optionPanel_, Scaled(RowLeft + RowWidth), Scaled(RowTop + RowHeight * static_cast<int>(optionFrames_.size())));
}

int MainWindow::TextWidth(const std::wstring& text) const
{
    SIZE size {0, 0};
    if (HDC screen = GetDC(window_)) {
        HGDIOBJ old = SelectObject(screen, font_);
        GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(screen, old);
        ReleaseDC(window_, screen);
    }
    return size.cx;
}

void MainWindow::AddTip(HWND control, const std::wstring& text)
{
    if (!tips_) {
        // Shown also while another program is active; "&" is shown as itself.
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A long caption is wrapped at the row's width rather than drawn across the screen.
        SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, Scaled(RowWidth));
    }
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK MainWindow::ScrollBoxTipsProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<MainWindow*>(data);
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The rows move as the box scrolls: each tip covers its row where it is now.
        for (const int slot : self->tippedSlots_) {
            TTTOOLINFOW tool {};
            tool.cbSize = sizeof tool;
            tool.hwnd = box;
            tool.uId = static_cast<UINT_PTR>(slot) + 1;
            GetWindowRect(self->optionFrames_[static_cast<std::size_t>(slot)], &tool.rect);
            MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&tool.rect), 2);
            SendMessageW(self->tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        self->RelayToTips(box, message, wParam, lParam);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, ScrollBoxTipsProc, 1);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT MainWindow::RelayToTips(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (tips_) {
        MSG relayed {control, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        GetCursorPos(&relayed.pt);
        SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    return 0;
}

void MainWindow::SetOn(int slot)
{
    SendMessageW(optionButtons_[slot][0], BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(optionButtons_[slot][1], BM_SETCHECK, BST_UNCHECKED, 0);
}

void MainWindow::SetOff(int slot)
{
    SendMessageW(optionButtons_[slot][0], BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(optionButtons_[slot][1], BM_SETCHECK, BST_CHECKED, 0);
}

void MainWindow::SetNone(int slot)
{
    for (HWND button : optionButtons_[slot])
        SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool MainWindow::IsOn(int slot) const
{
    return SendMessageW(optionButtons_[slot][0], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::EnableRow(int slot, bool enabled)
{
    EnableWindow(optionFrames_[slot], enabled);
    for (HWND button : optionButtons_[slot])
        EnableWindow(button, enabled);
}

void MainWindow::FillProfiles(const std::vector<std::string>& names)
{
    // Setting the selection sends no change notification.
    SendMessageW(profileBox_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(profileBox_, CB_RESETCONTENT, 0, 0);
    std::size_t characters = 0;
    for (const auto& name : names)
        characters += name.size() + 1;
    SendMessageW(profileBox_, CB_INITSTORAGE, names.size(), characters * sizeof(wchar_t));
    for (const auto& name : names)
        SendMessageW(profileBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownName(name).c_str()));
    SendMessageW(profileBox_, CB_SETCURSEL, names.empty() ? static_cast<WPARAM>(-1) : 0, 0);
    if (shownBeforeDrop_ >= 0)
        shownBeforeDrop_ = names.empty() ? -1 : 0;
    SendMessageW(profileBox_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(profileBox_, nullptr, TRUE);
}

void MainWindow::ShowProfileEntry(int entry)
{
    // While the list is dropped, this is the entry that Esc goes back to: a re-list meanwhile may
    // have moved the shown profile to another place.
    if (shownBeforeDrop_ >= 0)
        shownBeforeDrop_ = entry;
    SendMessageW(profileBox_, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

void MainWindow::Watch(const std::vector<std::string>& paths)
{
    // The system tells changes of a folder's entries: a file is followed through its folder, which
    // also sees it replaced by a rename or created anew.
    // A folder's notification holds on to the folder, not to its name: the parent of each folder
    // given as such (the shown profile's, the root) is followed too, and sees the name renamed
    // away, removed or made again.
    std::vector<std::wstring> folders;
    const auto add = [&folders](const std::string& folder) {
        const std::wstring wide = WidePath(folder);
        if (std::find(folders.begin(), folders.end(), wide) == folders.end())
            folders.push_back(wide);
    };
    // The logic calls this after each look at the shown file (the first path): its change time
    // then is the one that a later rewrite moves.
    changeTimePath_ = paths.empty() ? std::string() : paths.front();
    changeTime_ = changeTimePath_.empty() ? 0 : ChangeTimeOf(changeTimePath_);
    for (const auto& path : paths) {
        const bool namesFolder = !path.empty() && std::strchr(files::PathSeparators, path.back());
        const DWORD attributes = namesFolder ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePath(path).c_str());
        const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        std::string folder = namesFolder || isFolder ? path : files::FolderOf(path);
        add(folder);
        if (!namesFolder)
            continue; // a file's folder is followed; its own parent is no business of ours
        while (folder.size() > 1 && std::strchr(files::PathSeparators, folder.back()))
            folder.pop_back();
        const std::string parent = files::FolderOf(folder);
        if (!parent.empty())
            add(parent);
    }
    if (folderChanges_)
        folderChanges_->Follow(folders);
}

bool MainWindow::ShownFileRewritten()
{
    const std::vector<std::string> paths = controller_.WatchedPaths();
    if (paths.empty() || paths.front() != changeTimePath_)
        return false; // another file is shown: the logic reads it anyway
    const LONGLONG now = ChangeTimeOf(changeTimePath_);
    return now != 0 && now != changeTime_;
}

int MainWindow::PickedProfile() const
{
    // While the list is dropped, its selection is only the entry highlighted: the box still shows
    // the entry it showed when the list dropped (or where a re-list moved it since).
    if (shownBeforeDrop_ >= 0)
        return shownBeforeDrop_;
    const LRESULT picked = SendMessageW(profileBox_, CB_GETCURSEL, 0, 0);
    return picked == CB_ERR ? -1 : static_cast<int>(picked);
}

std::string MainWindow::ShownProfileText() const
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(profileBox_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(profileBox_, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

void MainWindow::AddLogLine(const std::string& timeStamp, const std::string& text)
{
    const std::wstring line = ShownText(timeStamp) + ShownName(text);
    const LRESULT added = SendMessageW(logList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // The newest line is the one to read ("Waiting for another program", a reload, a failed save):
    // the list scrolls to it. The list keeps its last page full, so the lines before it show above.
    if (added >= 0)
        SendMessageW(logList_, LB_SETTOPINDEX, static_cast<WPARAM>(added), 0);
}

void MainWindow::ShowDefaultError(const std::string& text)
{
    ShowErrorBox(window_, ApplicationTitleText(), ShownText(text));
}

void MainWindow::ShowStartupError(const std::string& caption, const std::string& text)
{
    // Each line decoded on its own: a fixed message in UTF-8 may stand above a path in the code page.
    std::wstring shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        shown += ShownText(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        shown += L'\n';
        start = end + 1;
    }
    ShowErrorBox(window_, ShownText(caption), shown);
}

void MainWindow::ShowUnsaved(bool unsaved)
{
    SetWindowTextW(window_, WideText(unsaved ? design::UnsavedTitle : design::Title).c_str());
}

UnsavedAnswer MainWindow::AskAboutUnsaved(const std::string& text)
{
    // Yes saves, No goes on without saving, Cancel (or Esc, or the box's close button) stays.
    switch (MessageBoxW(window_, ShownName(text).c_str(), ApplicationTitleText().c_str(), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        return UnsavedAnswer::Save;
    case IDNO:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

void MainWindow::KeepAnsweringWhileWaiting()
{
    waiting_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Only paints and messages sent by other threads and programs are handled: the window is
    // drawn and answers, while clicks and keys stay queued until the read or save is done, so none
    // starts a second save or changes a row in the middle of this one.
    // (A bounded number each time: a paint that leaves its region invalid comes back at once.)
    MSG message;
    for (int handled = 0; handled < 200 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE); ++handled)
        DispatchMessageW(&message);
}

void MainWindow::WaitEnded()
{
    waiting_ = false;
    // The usual cursor; the control under it sets its own at the next move.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// A pick from the list, an arrow key or a pick of the entry already shown: the box tells each
// in one or two notifications; the profile is applied once, after they all came in.
void MainWindow::SchedulePick()
{
    if (pickPending_)
        return;
    pickPending_ = true;
    PostMessageW(window_, ProfilePickedMessage, 0, 0);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ProfileBoxId) {
            switch (HIWORD(wParam)) {
            case CBN_DROPDOWN:
                // The list is read afresh before it shows; the entry shown is kept through the
                // re-list (ShowProfileEntry moves it with its name).
                shownBeforeDrop_ = PickedProfile();
                controller_.ProfileListOpened();
                return 0;
            case CBN_SELCHANGE:
                // Moving through the dropped list only highlights: the pick comes with CBN_SELENDOK.
                if (!SendMessageW(profileBox_, CB_GETDROPPEDSTATE, 0, 0))
                    SchedulePick();
                return 0;
            case CBN_SELENDOK:
                shownBeforeDrop_ = -1;
                SchedulePick();
                return 0;
            case CBN_SELENDCANCEL:
                // Esc, a click elsewhere or the arrow: the dropped list closes without a pick, and
                // the box shows again the entry whose rows are shown. (The box may tell a cancel
                // after a pick as well, or without a dropped list: then there is nothing to undo.)
                // Which entry that is, is looked up when the message comes: a re-list until then
                // moves it with the shown profile.
                if (shownBeforeDrop_ >= 0)
                    PostMessageW(window_, ListClosedUnpickedMessage, 0, 0);
                return 0;
            default:
                break;
            }
        }
        if (LOWORD(wParam) == SaveButtonId && HIWORD(wParam) == BN_CLICKED) {
            controller_.SaveClicked();
            return 0;
        }
        break;
    case FolderChangeMessage:
        SetTimer(window_, ChangeDelayTimerId,
            static_cast<UINT>(std::max<long long>(USER_TIMER_MINIMUM, changeDelay_.Noticed(ChangeDelay::Clock::now()).count())), nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == ChangeDelayTimerId) {
            KillTimer(window_, ChangeDelayTimerId);
            changeDelay_.Looked();
            // The file system's fingerprint (size, write time, creation time) misses a rewrite
            // that keeps the size and puts the write time back; its change time does not.
            controller_.ShownFileMayHaveChanged(ShownFileRewritten());
            controller_.ProfileRootMayHaveChanged();
            // Whatever now stands under the followed names (another folder renamed or made in the
            // place of one) is followed from here on.
            if (folderChanges_)
                folderChanges_->Renew();
            Watch(controller_.WatchedPaths());
            return 0;
        }
        break;
    case ProfilePickedMessage:
        pickPending_ = false;
        controller_.ProfilePicked();
        return 0;
    case ListClosedUnpickedMessage: {
        const int shown = shownBeforeDrop_;
        shownBeforeDrop_ = -1;
        if (shown >= 0 && !pickPending_ && PickedProfile() != shown)
            SendMessageW(profileBox_, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
        return 0;
    }
    case WM_DPICHANGED: {
        UseDpi(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_QUERYENDSESSION: {
        // The session ends (logoff, shutdown): asked like a close. While the question is up the
        // system shows why this window holds the shutdown back.
        if (!controller_.Unsaved())
            return TRUE;
        ShutdownBlockReasonCreate(window_, L"A profile has changes that are not saved.");
        const bool mayEnd = controller_.CloseRequested();
        ShutdownBlockReasonDestroy(window_);
        return mayEnd ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
        // The user has answered (or nothing was unsaved): the program ends with the session. When
        // another program kept the session going, the window stays as it is.
        if (wParam)
            DestroyWindow(window_);
        return 0;
    case WM_ACTIVATE:
        // The control that had the keyboard gets it back when the window is active again (after a
        // message box, Alt+Tab, a click on the caption), so that the arrow keys and Space act at once.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(window_, focus))
                focusBeforeDeactivation_ = focus;
            break;
        }
        if (!HIWORD(wParam)) { // not minimised
            HWND focus = focusBeforeDeactivation_;
            if (!focus || !IsWindow(focus) || !IsChild(window_, focus) || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
                focus = profileBox_;
            SetFocus(focus);
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing never saves unasked: with unsaved clicks the logic asks first, and may keep the
        // window open.
        if (controller_.CloseRequested())
            DestroyWindow(window_);
        return 0;
    case WM_SETCURSOR:
        if (waiting_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        folderChanges_.reset();
        KillTimer(window_, ChangeDelayTimerId);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::RowFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR slot, DWORD_PTR self)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        reinterpret_cast<MainWindow*>(self)->controller_.OptionClicked(static_cast<int>(slot));
    else if (message == WM_NCHITTEST)
        // A frame lets the mouse through to what lies below it; this one takes it, so that its tip
        // shows over its caption. A click on it does nothing.
        return HTCLIENT;
    else if (message == WM_MOUSEMOVE)
        // The move goes to the tip and no further: a button that sees the mouse follows it until it
        // leaves, which Wine does by asking for the pointer's place many times a second.
        return reinterpret_cast<MainWindow*>(self)->RelayToTips(frame, message, wParam, lParam);
    else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK)
        return reinterpret_cast<MainWindow*>(self)->RelayToTips(frame, message, wParam, lParam);
    else if (message == WM_NCDESTROY)
        RemoveWindowSubclass(frame, RowFrameProc, slot);
    return DefSubclassProc(frame, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::RowButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        reinterpret_cast<MainWindow*>(self)->RelayToTips(button, message, wParam, lParam);
    // A mouse that only passes over a button goes to its tip and no further: a button that sees it
    // lights up until the mouse leaves, which Wine finds out by asking for the pointer's place many
    // times a second, for as long as it rests there. While the button holds the mouse (pressed),
    // it sees every move, so that a press dragged off the button is no click.
    if (message == WM_MOUSEMOVE && GetCapture() != button)
        return 0;
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(button, RowButtonProc, id);
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ProfileBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    if (message == WM_GETOBJECT) {
        if (const LRESULT answer = AnswerProfileBoxObject(box, wParam, lParam))
            return answer;
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, ProfileBoxProc, id);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ProfileEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<MainWindow*>(self)->HandleProfileEdit(edit, message, wParam, lParam);
}

LRESULT MainWindow::HandleProfileEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR: {
        // Enter and Esc close a dropped list (picking the highlighted entry, or not); the box
        // handles them itself.
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && SendMessageW(profileBox_, CB_GETDROPPEDSTATE, 0, 0))
            break;
        if (wParam == 0x03) { // Ctrl+C
            CopyProfileName(edit);
            return 0;
        }
        char32_t key = static_cast<char32_t>(wParam);
        controller_.FilterTypedKey(key);
        if (key == 0)
            return 0;
        wParam = static_cast<WPARAM>(key);
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_INSERT && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000)) {
            CopyProfileName(edit); // Ctrl+Insert
            return 0;
        }
        // Delete, Shift+Delete (cut) and Shift+Insert (paste) change the text without a character.
        if (wParam == VK_DELETE || wParam == VK_INSERT)
            return 0;
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_IME_CHAR:
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, ProfileEditProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// Copying changes nothing, so it is the one editing key the box takes: the selected part of the
// name, or the whole name when nothing is selected.
void MainWindow::CopyProfileName(HWND edit)
{
    DWORD first = 0;
    DWORD last = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    if (first < last && last <= text.size())
        text = text.substr(first, last - first);
    CopyToClipboard(window_, text);
}

// The focused control, when it lies in an option row out of view, has its row scrolled into view,
// as Tab or Shift+Tab moves the focus there: a key must never change a row the user cannot see.
void MainWindow::KeepFocusInView()
{
    const HWND focus = GetFocus();
    if (focus == lastFocus_)
        return;
    lastFocus_ = focus;
    if (!focus || !IsChild(optionPanel_, focus))
        return;
    HWND row = focus;
    while (GetParent(row) != optionPanel_)
        row = GetParent(row);
    ScrollIntoView(optionPanel_, row);
}
