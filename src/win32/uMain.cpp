// SPDX-License-Identifier: MIT
#include "win32/uMain.h"

#include "win32/error_box.h"
#include "win32/folder_changes.h"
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

const wchar_t* const WindowClassName = L"optswitch.TfMain";

// The window's design (window/window_design.h) in the system's types.
constexpr SIZE ClientSize {design::ClientWidth, design::ClientHeight};
constexpr POINT WindowPosition {design::WindowLeft, design::WindowTop};
constexpr int ItemHeight = 13;
constexpr int DroppedItems = 12;
using design::RowHeight;
using design::RowLeft;
using design::RowTop;
using design::RowWidth;

enum ControlId { ProfilesId = 101,
    Button1Id,
    SBId,
    GroupBox1Id,
    LogId };
constexpr UINT ProfilesChangeMessage = WM_APP + 1;
constexpr UINT ProfilesCancelMessage = WM_APP + 2;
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
// files are looked at once the notices stopped for this long.
constexpr UINT_PTR ChangeDelayTimerId = 1;
constexpr UINT ChangeDelayMs = 50;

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

void Place(HWND control, const design::Box& box, int (*scaled)(const TfMain*, int), const TfMain* window, int dy = 0)
{
    SetWindowPos(control, nullptr, scaled(window, box.left), scaled(window, box.top) + dy, scaled(window, box.width),
        scaled(window, box.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Control(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent, int id = 0)
{
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

} // namespace

TfMain::TfMain()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = WindowClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;

    const RECT frame = WindowRectFor(ClientSize, WindowStyle, WindowExStyle, 96);
    fMain_ = CreateWindowExW(WindowExStyle, WindowClassName, WideText(design::Title).c_str(), WindowStyle, WindowPosition.x, WindowPosition.y,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);

    // Created in tab order: the dialog manager moves the focus in the order of creation. The
    // keyboard starts in the profile box and goes on through the rows in SB, "Mentés" and the log.
    Profiles = Control(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, fMain_, ProfilesId);
    SB = CreateScrollBox(fMain_, SBId, 0, 0, 0, 0);
    Button1 = Control(L"BUTTON", WideText(design::SaveCaption), WS_TABSTOP | BS_PUSHBUTTON, 0, fMain_, Button1Id);
    GroupBox1 = Control(L"BUTTON", WideText(design::LogCaption), BS_GROUPBOX, WS_EX_CONTROLPARENT, fMain_, GroupBox1Id);
    Log = Control(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, GroupBox1, LogId);

    // Characters typed into the box's edit field go through ProfilesKeyPress first.
    COMBOBOXINFO box {};
    box.cbSize = sizeof box;
    if (GetComboBoxInfo(Profiles, &box) && box.hwndItem)
        SetWindowSubclass(box.hwndItem, ProfilesEditProc, 1, reinterpret_cast<DWORD_PTR>(this));

    UseDpi(DpiOf(fMain_));
    folderChanges_ = std::make_unique<FolderChanges>(fMain_, FolderChangeMessage);
}

TfMain::~TfMain()
{
    if (fMain_)
        DestroyWindow(fMain_);
    if (font_)
        DeleteObject(font_);
}

void TfMain::Show(int how)
{
    ShowWindow(fMain_, how);
    UpdateWindow(fMain_);
    SetFocus(Profiles);
}

int TfMain::Scaled(int designPixels) const
{
    return MulDiv(designPixels, static_cast<int>(dpi_), 96);
}

// Takes the window's pixels per inch: the font and every position and size follow it.
void TfMain::UseDpi(UINT dpi)
{
    dpi_ = dpi;
    HFONT old = font_;
    font_ = CreateFontW(-Scaled(design::FontPixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    for (HWND control : {GroupBox1, Log, Button1, Profiles})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (std::size_t slot = 0; slot < OptionGroups.size(); ++slot) {
        SendMessageW(OptionGroups[slot], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        for (HWND button : OptionButtons[slot])
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    if (old)
        DeleteObject(old);
    LayOut();
}

void TfMain::LayOut()
{
    const auto scaled = [](const TfMain* window, int pixels) { return window->Scaled(pixels); };
    Place(GroupBox1, design::GroupBox1, scaled, this);
    Place(Log, design::Log, scaled, this);
    SendMessageW(Log, LB_SETITEMHEIGHT, 0, Scaled(ItemHeight));
    Place(SB, design::SB, scaled, this);
    Place(Button1, design::Button1, scaled, this);
    // A drop-down box's height covers its dropped list; the closed box is as high as its field.
    SetWindowPos(Profiles, nullptr, Scaled(design::Profiles.left), Scaled(design::Profiles.top), Scaled(design::Profiles.width),
        Scaled(design::Profiles.height + DroppedItems * ItemHeight + 2), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Profiles, CB_SETITEMHEIGHT, 0, Scaled(ItemHeight));
    SendMessageW(Profiles, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scaled(design::Profiles.height - 6));

    const POINT scrolled = ScrollBoxOffset(SB);
    for (int slot = 0; slot < static_cast<int>(OptionGroups.size()); ++slot)
        PlaceRow(slot, scrolled);
    SetScrollBoxContent(SB, OptionGroups.empty() ? 0 : Scaled(RowLeft + RowWidth),
        OptionGroups.empty() ? 0 : Scaled(RowTop + RowHeight * static_cast<int>(OptionGroups.size())));

    const RECT frame = WindowRectFor(ClientSize, WindowStyle, WindowExStyle, dpi_);
    SetWindowPos(fMain_, nullptr, 0, 0, Scaled(ClientSize.cx) + (frame.right - frame.left - ClientSize.cx),
        Scaled(ClientSize.cy) + (frame.bottom - frame.top - ClientSize.cy), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TfMain::PlaceRow(int slot, POINT scrolled)
{
    SetWindowPos(OptionGroups[slot], nullptr, Scaled(RowLeft) - scrolled.x, Scaled(RowTop + RowHeight * slot) - scrolled.y,
        Scaled(RowWidth), Scaled(RowHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    const auto scaled = [](const TfMain* window, int pixels) { return window->Scaled(pixels); };
    Place(OptionButtons[slot][0], design::OnButton, scaled, this);
    Place(OptionButtons[slot][1], design::OffButton, scaled, this);
}

void TfMain::CreateRow(int slot, const std::string& caption)
{
    // The frame holds its two buttons as its only children, so checking one clears the other and
    // rows stay independent of each other. Its text is the whole caption, which a screen reader
    // reads as the row's name, however much of it the frame shows.
    HWND frame = Control(L"BUTTON", ShownCaption(caption), BS_GROUPBOX, WS_EX_CONTROLPARENT, SB);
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
        tool.hwnd = SB;
        tool.uId = static_cast<UINT_PTR>(slot) + 1;
        tool.lpszText = const_cast<wchar_t*>(shown.c_str());
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        if (tippedSlots_.empty())
            SetWindowSubclass(SB, ScrollBoxTipsProc, 1, reinterpret_cast<DWORD_PTR>(this));
        tippedSlots_.push_back(slot);
    }
    OptionGroups.push_back(frame);
    OptionButtons.push_back({on, off});
    // The buttons tell their frame of a click; the frame passes it on as the user's.
    SetWindowSubclass(frame, RowFrameProc, static_cast<UINT_PTR>(slot), reinterpret_cast<DWORD_PTR>(this));
    for (HWND button : {on, off})
        SetWindowSubclass(button, RowButtonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    PlaceRow(static_cast<int>(OptionGroups.size()) - 1, ScrollBoxOffset(SB));
    SetScrollBoxContent(SB, Scaled(RowLeft + RowWidth), Scaled(RowTop + RowHeight * static_cast<int>(OptionGroups.size())));
}

int TfMain::TextWidth(const std::wstring& text) const
{
    SIZE size {0, 0};
    if (HDC screen = GetDC(fMain_)) {
        HGDIOBJ old = SelectObject(screen, font_);
        GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(screen, old);
        ReleaseDC(fMain_, screen);
    }
    return size.cx;
}

void TfMain::AddTip(HWND control, const std::wstring& text)
{
    if (!tips_) {
        // Shown also while another program is active; "&" is shown as itself.
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, fMain_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A long caption is wrapped at the row's width rather than drawn across the screen.
        SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, Scaled(RowWidth));
    }
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = fMain_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK TfMain::ScrollBoxTipsProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<TfMain*>(data);
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The rows move as the box scrolls: each tip covers its row where it is now.
        for (const int slot : self->tippedSlots_) {
            TTTOOLINFOW tool {};
            tool.cbSize = sizeof tool;
            tool.hwnd = box;
            tool.uId = static_cast<UINT_PTR>(slot) + 1;
            GetWindowRect(self->OptionGroups[static_cast<std::size_t>(slot)], &tool.rect);
            MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&tool.rect), 2);
            SendMessageW(self->tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        self->RelayToTips(box, message, wParam, lParam);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, ScrollBoxTipsProc, 1);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT TfMain::RelayToTips(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (tips_) {
        MSG relayed {control, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        GetCursorPos(&relayed.pt);
        SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    return 0;
}

void TfMain::SetOn(int slot)
{
    SendMessageW(OptionButtons[slot][0], BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(OptionButtons[slot][1], BM_SETCHECK, BST_UNCHECKED, 0);
}

void TfMain::SetOff(int slot)
{
    SendMessageW(OptionButtons[slot][0], BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(OptionButtons[slot][1], BM_SETCHECK, BST_CHECKED, 0);
}

void TfMain::SetNone(int slot)
{
    for (HWND button : OptionButtons[slot])
        SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool TfMain::IsOn(int slot) const
{
    return SendMessageW(OptionButtons[slot][0], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TfMain::EnableRow(int slot, bool enabled)
{
    EnableWindow(OptionGroups[slot], enabled);
    for (HWND button : OptionButtons[slot])
        EnableWindow(button, enabled);
}

void TfMain::FillProfiles(const std::vector<std::string>& names)
{
    // Setting the selection sends no change notification.
    SendMessageW(Profiles, WM_SETREDRAW, FALSE, 0);
    SendMessageW(Profiles, CB_RESETCONTENT, 0, 0);
    std::size_t characters = 0;
    for (const auto& name : names)
        characters += name.size() + 1;
    SendMessageW(Profiles, CB_INITSTORAGE, names.size(), characters * sizeof(wchar_t));
    for (const auto& name : names)
        SendMessageW(Profiles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownName(name).c_str()));
    SendMessageW(Profiles, CB_SETCURSEL, names.empty() ? static_cast<WPARAM>(-1) : 0, 0);
    SendMessageW(Profiles, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Profiles, nullptr, TRUE);
}

void TfMain::ShowProfileEntry(int entry)
{
    SendMessageW(Profiles, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

void TfMain::Watch(const std::vector<std::string>& paths)
{
    // The system tells changes of a folder's entries: a file is followed through its folder, which
    // also sees it replaced by a rename or created anew.
    std::vector<std::wstring> folders;
    for (const auto& path : paths) {
        const bool namesFolder = !path.empty() && std::strchr(files::PathSeparators, path.back());
        const DWORD attributes = namesFolder ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePath(path).c_str());
        const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        const std::wstring folder = WidePath(namesFolder || isFolder ? path : files::FolderOf(path));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    if (folderChanges_)
        folderChanges_->Follow(folders);
}

int TfMain::PickedProfile() const
{
    const LRESULT picked = SendMessageW(Profiles, CB_GETCURSEL, 0, 0);
    return picked == CB_ERR ? -1 : static_cast<int>(picked);
}

std::string TfMain::ShownProfileText() const
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Profiles)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Profiles, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

void TfMain::AddLogLine(const std::string& timeStamp, const std::string& text)
{
    const std::wstring line = ShownText(timeStamp) + ShownName(text);
    SendMessageW(Log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void TfMain::ShowDefaultError(const std::string& text)
{
    ShowErrorBox(fMain_, ApplicationTitleText(), ShownText(text));
}

void TfMain::ShowStartupError(const std::string& caption, const std::string& text)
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
    ShowErrorBox(fMain_, ShownText(caption), shown);
}

void TfMain::ShowUnsaved(bool unsaved)
{
    SetWindowTextW(fMain_, WideText(unsaved ? design::UnsavedTitle : design::Title).c_str());
}

UnsavedAnswer TfMain::AskAboutUnsaved(const std::string& text)
{
    // Yes saves, No goes on without saving, Cancel (or Esc, or the box's close button) stays.
    switch (MessageBoxW(fMain_, ShownName(text).c_str(), ApplicationTitleText().c_str(), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        return UnsavedAnswer::Save;
    case IDNO:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

void TfMain::KeepAnsweringWhileWaiting()
{
    waiting_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Only paints and messages sent by other threads and programs are handled: the window is
    // drawn and answers, while clicks and keys stay queued until the save is done, so none starts
    // a second save or changes a row in the middle of this one.
    // (A bounded number each time: a paint that leaves its region invalid comes back at once.)
    MSG message;
    for (int handled = 0; handled < 200 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE); ++handled)
        DispatchMessageW(&message);
}

void TfMain::WaitEnded()
{
    waiting_ = false;
    // The usual cursor; the control under it sets its own at the next move.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// A pick from the list, an arrow key or a pick of the entry already shown: the box tells each
// in one or two notifications; the profile is applied once, after they all came in.
void TfMain::ScheduleProfilesChange()
{
    if (profilesChangePending_)
        return;
    profilesChangePending_ = true;
    PostMessageW(fMain_, ProfilesChangeMessage, 0, 0);
}

LRESULT CALLBACK TfMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TfMain*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->fMain_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->fMain_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TfMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ProfilesId) {
            switch (HIWORD(wParam)) {
            case CBN_DROPDOWN:
                shownBeforeDrop_ = PickedProfile();
                return 0;
            case CBN_SELCHANGE:
                // Moving through the dropped list only highlights: the pick comes with CBN_SELENDOK.
                if (!SendMessageW(Profiles, CB_GETDROPPEDSTATE, 0, 0))
                    ScheduleProfilesChange();
                return 0;
            case CBN_SELENDOK:
                shownBeforeDrop_ = -1;
                ScheduleProfilesChange();
                return 0;
            case CBN_SELENDCANCEL:
                // Esc, a click elsewhere or the arrow: the dropped list closes without a pick, and
                // the box shows again the entry whose rows are shown. (The box may tell a cancel
                // after a pick as well, or without a dropped list: then there is nothing to undo.)
                if (shownBeforeDrop_ >= 0)
                    PostMessageW(fMain_, ProfilesCancelMessage, static_cast<WPARAM>(shownBeforeDrop_), 0);
                shownBeforeDrop_ = -1;
                return 0;
            default:
                break;
            }
        }
        if (LOWORD(wParam) == ProfilesId && HIWORD(wParam) == CBN_DROPDOWN) {
            logic_.ProfileListOpened();
            return 0;
        }
        if (LOWORD(wParam) == Button1Id && HIWORD(wParam) == BN_CLICKED) {
            logic_.Button1Click();
            return 0;
        }
        break;
    case FolderChangeMessage:
        // Each notice of a burst starts the delay afresh.
        SetTimer(fMain_, ChangeDelayTimerId, ChangeDelayMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == ChangeDelayTimerId) {
            KillTimer(fMain_, ChangeDelayTimerId);
            logic_.ShownFileMayHaveChanged();
            logic_.ProfileRootMayHaveChanged();
            Watch(logic_.WatchedPaths());
            return 0;
        }
        break;
    case ProfilesChangeMessage:
        profilesChangePending_ = false;
        logic_.ProfilesChange();
        return 0;
    case ProfilesCancelMessage:
        if (!profilesChangePending_ && PickedProfile() != static_cast<int>(wParam))
            SendMessageW(Profiles, CB_SETCURSEL, wParam, 0);
        return 0;
    case WM_DPICHANGED: {
        UseDpi(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(fMain_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // Closing never saves unasked: with unsaved clicks the logic asks first, and may keep the
        // window open.
        if (logic_.CloseRequested())
            DestroyWindow(fMain_);
        return 0;
    case WM_SETCURSOR:
        if (waiting_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        folderChanges_.reset();
        KillTimer(fMain_, ChangeDelayTimerId);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(fMain_, message, wParam, lParam);
}

LRESULT CALLBACK TfMain::RowFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR slot, DWORD_PTR self)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        reinterpret_cast<TfMain*>(self)->logic_.OptionClick(static_cast<int>(slot));
    else if (message == WM_NCHITTEST)
        // A frame lets the mouse through to what lies below it; this one takes it, so that its tip
        // shows over its caption. A click on it does nothing.
        return HTCLIENT;
    else if (message == WM_MOUSEMOVE)
        // The move goes to the tip and no further: a button that sees the mouse follows it until it
        // leaves, which Wine does by asking for the pointer's place many times a second.
        return reinterpret_cast<TfMain*>(self)->RelayToTips(frame, message, wParam, lParam);
    else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK)
        return reinterpret_cast<TfMain*>(self)->RelayToTips(frame, message, wParam, lParam);
    else if (message == WM_NCDESTROY)
        RemoveWindowSubclass(frame, RowFrameProc, slot);
    return DefSubclassProc(frame, message, wParam, lParam);
}

LRESULT CALLBACK TfMain::RowButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        reinterpret_cast<TfMain*>(self)->RelayToTips(button, message, wParam, lParam);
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

LRESULT CALLBACK TfMain::ProfilesEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<TfMain*>(self)->HandleProfilesEdit(edit, message, wParam, lParam);
}

LRESULT TfMain::HandleProfilesEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR: {
        // Enter and Esc close a dropped list (picking the highlighted entry, or not); the box
        // handles them itself.
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && SendMessageW(Profiles, CB_GETDROPPEDSTATE, 0, 0))
            break;
        if (wParam == 0x03) { // Ctrl+C
            CopyProfileName(edit);
            return 0;
        }
        char32_t key = static_cast<char32_t>(wParam);
        logic_.ProfilesKeyPress(key);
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
        RemoveWindowSubclass(edit, ProfilesEditProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// Copying changes nothing, so it is the one editing key the box takes: the selected part of the
// name, or the whole name when nothing is selected.
void TfMain::CopyProfileName(HWND edit)
{
    DWORD first = 0;
    DWORD last = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    if (first < last && last <= text.size())
        text = text.substr(first, last - first);
    CopyToClipboard(fMain_, text);
}

// The focused control, when it lies in an option row out of view, has its row scrolled into view,
// as Tab or Shift+Tab moves the focus there: a key must never change a row the user cannot see.
void TfMain::KeepFocusInView()
{
    const HWND focus = GetFocus();
    if (focus == lastFocus_)
        return;
    lastFocus_ = focus;
    if (!focus || !IsChild(SB, focus))
        return;
    HWND row = focus;
    while (GetParent(row) != SB)
        row = GetParent(row);
    ScrollIntoView(SB, row);
}
