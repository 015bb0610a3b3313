// SPDX-License-Identifier: MIT
#include "win32/scroll_box.h"

#include <initializer_list>

namespace optswitch {

namespace {

const wchar_t* const ClassName = L"optswitch.TScrollBox";

// Per-window state, allocated on WM_NCCREATE and kept in GWLP_USERDATA. `size` is the extent of
// the children in pixels and stays 0 by 0 until SetScrollBoxContent is called.
struct Content {
    SIZE size {0, 0};
};

// Null before WM_NCCREATE and after WM_NCDESTROY has cleared the slot, so each caller checks for
// it.
Content* ContentOf(HWND window)
{
    return reinterpret_cast<Content*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Reads only the position; if GetScrollInfo fails, the zero that nPos starts with is returned.
int Position(HWND window, int bar)
{
    SCROLLINFO info {sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    return info.nPos;
}

// Moves the view to `position` (clamped to the bar's range) and the children with it.
void ScrollTo(HWND window, int bar, int position)
{
    SCROLLINFO info {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &info))
        info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    // The last position that still fills the view. Content 500 high (nMax 499) in a 200 page gives
    // 499 - 200 + 1 = 300. Content smaller than the page makes `last` negative, and the clamp to 0
    // after it wins.
    const int last = info.nMax - static_cast<int>(info.nPage) + 1;
    if (position > last)
        position = last;
    if (position < 0)
        position = 0;
    const int old = info.nPos;
    // Returning on an unchanged position keeps the repeated calls from UpdateBars from scrolling
    // or repainting.
    if (position == old)
        return;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);
    // Moving from 0 to 40 gives delta -40, so SW_SCROLLCHILDREN moves the children 40 pixels up or
    // left. The strip that is uncovered is invalidated and erased, and UpdateWindow paints it at
    // once.
    const int delta = old - position;
    ScrollWindowEx(window, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
        SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    UpdateWindow(window);
}

void UpdateBars(HWND window)
{
    const Content* content = ContentOf(window);
    if (!content)
        return;
    // Showing one bar narrows the room for the other, so the bars are settled twice.
    for (int pass = 0; pass < 2; ++pass) {
        RECT client;
        GetClientRect(window, &client);
        for (const int bar : {SB_HORZ, SB_VERT}) {
            const int extent = bar == SB_HORZ ? content->size.cx : content->size.cy;
            const int room = bar == SB_HORZ ? client.right : client.bottom;
            // The range is 0..extent-1 and the page is the client's size. Content 600 wide in a
            // 400 client gives range 0..599 and page 400, so positions run 0..200. Empty content
            // gives range 0..0, and a negative room becomes a page of 0.
            SCROLLINFO info {sizeof info, SIF_RANGE | SIF_PAGE, 0, extent > 0 ? extent - 1 : 0,
                static_cast<UINT>(room > 0 ? room : 0), 0, 0};
            SetScrollInfo(window, bar, &info, TRUE);
            // A shrinking range may leave the view beyond its end.
            ScrollTo(window, bar, Position(window, bar));
        }
    }
}

// Turns a request into a target and leaves the clamping to ScrollTo, so SB_BOTTOM's nMax and an
// overshooting line or page step stop at the last full page. Requests not listed, such as
// SB_ENDSCROLL, do nothing.
void OnScroll(HWND window, int bar, WPARAM request)
{
    SCROLLINFO info {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    constexpr int Line = 8;
    int position = info.nPos;
    switch (LOWORD(request)) {
    case SB_LINEUP: position -= Line; break;
    case SB_LINEDOWN: position += Line; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    // nTrackPos holds the thumb's full 32-bit position, where the request's high word has only 16
    // bits.
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    ScrollTo(window, bar, position);
}

LRESULT CALLBACK ScrollBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The state exists before any later message needs it; the break lets DefWindowProcW go on with
    // creation.
    case WM_NCCREATE:
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Content));
        break;
    // Clearing the slot makes ContentOf return null for anything that arrives afterwards.
    case WM_NCDESTROY:
        delete ContentOf(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    case WM_SIZE:
        UpdateBars(window);
        return 0;
    case WM_VSCROLL:
        OnScroll(window, SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        OnScroll(window, SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam);
        // A notch is WHEEL_DELTA (120). With 3 wheel lines, a notch toward the user (delta -120)
        // gives -(-120 × 3 × 8 / 120) = +24 pixels down.
        ScrollTo(window, SB_VERT, Position(window, SB_VERT) - notches * static_cast<int>(lines) * 8 / WHEEL_DELTA);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterScrollBoxClass()
{
    // The local static registers the class once per process; a failed registration is not tried
    // again.
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ScrollBoxProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = ClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

} // namespace

HWND CreateScrollBox(HWND parent, int id, int left, int top, int width, int height)
{
    RegisterScrollBoxClass();
    // WS_EX_CONTROLPARENT lets Tab move into the panel's children. The bars stay empty until
    // SetScrollBoxContent gives them a range.
    return CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, ClassName, L"",
        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, left, top, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void SetScrollBoxContent(HWND scrollBox, int width, int height)
{
    // A window without Content is ignored. Otherwise the bars are recomputed at once, and the view
    // is pulled back if the content shrank.
    if (Content* content = ContentOf(scrollBox)) {
        content->size = {width, height};
        UpdateBars(scrollBox);
    }
}

POINT ScrollBoxOffset(HWND scrollBox)
{
    // The offset is the number of content pixels hidden to the left and above. A child for content
    // point (x, y) goes at (x - offset.x, y - offset.y) in the panel.
    return {Position(scrollBox, SB_HORZ), Position(scrollBox, SB_VERT)};
}

void ScrollIntoView(HWND scrollBox, HWND child)
{
    RECT client;
    RECT box;
    GetClientRect(scrollBox, &client);
    GetWindowRect(child, &box);
    MapWindowPoints(HWND_DESKTOP, scrollBox, reinterpret_cast<POINT*>(&box), 2);
    // Where the child lies in the content, and the part of the content in view.
    for (const int bar : {SB_HORZ, SB_VERT}) {
        const int position = Position(scrollBox, bar);
        // The child's rectangle is already in the panel's scrolled client coordinates: with the
        // view at 100, a child at client top 50 starts at content 150.
        const int start = (bar == SB_HORZ ? box.left : box.top) + position;
        const int end = (bar == SB_HORZ ? box.right : box.bottom) + position;
        const int room = bar == SB_HORZ ? client.right : client.bottom;
        // The end is brought into view first, then the start, which rereads the moved position.
        // With a 200 view at 0 and a child at 250..300, the view scrolls to 100 and the start
        // stays in view.
        if (end > position + room)
            ScrollTo(scrollBox, bar, end - room);
        if (start < Position(scrollBox, bar))
            ScrollTo(scrollBox, bar, start);
    }
}

} // namespace optswitch
