// SPDX-License-Identifier: MIT
#include "core/date_time_text.h"

#ifdef _WIN32
#include "core/wide_text.h"

#include <windows.h>
#endif

namespace optswitch {

namespace {

#ifdef _WIN32

// The user's regional settings (Control Panel), not the C library's locale: its short date and
// long time formats, as Windows programs write them.
std::string DateText(const SYSTEMTIME& time)
{
    wchar_t text[128];
    // The returned length counts the closing null, so 9 keeps 8 characters; 0 (failure, or text
    // longer than 128) or 1 (empty) yields an empty string.
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, 128, nullptr);
    return length > 1 ? Utf8Text(std::wstring_view(text, static_cast<std::size_t>(length - 1))) : std::string();
}

std::string TimeText(const SYSTEMTIME& time)
{
    wchar_t text[128];
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, 128);
    return length > 1 ? Utf8Text(std::wstring_view(text, static_cast<std::size_t>(length - 1))) : std::string();
}

SYSTEMTIME SystemTimeOf(const std::tm& moment)
{
    SYSTEMTIME time {};
    // std::tm counts years from 1900 and months from 0, while SYSTEMTIME counts both from their
    // usual origin; milliseconds stay zero.
    time.wYear = static_cast<WORD>(moment.tm_year + 1900);
    time.wMonth = static_cast<WORD>(moment.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(moment.tm_wday);
    time.wDay = static_cast<WORD>(moment.tm_mday);
    time.wHour = static_cast<WORD>(moment.tm_hour);
    time.wMinute = static_cast<WORD>(moment.tm_min);
    time.wSecond = static_cast<WORD>(moment.tm_sec);
    return time;
}

#else

std::string Format(const char* format, const std::tm& moment)
{
    char text[128];
    // strftime returns 0 when the text does not fit in 128 bytes, so the result is then empty.
    const std::size_t length = std::strftime(text, sizeof text, format, &moment);
    return std::string(text, length);
}

#endif

} // namespace

std::string DateTimeText(const std::tm& moment)
{
#ifdef _WIN32
    const SYSTEMTIME time = SystemTimeOf(moment);
    std::string text = DateText(time);
    // A moment at exactly 00:00:00 shows as the date alone.
    if (moment.tm_hour != 0 || moment.tm_min != 0 || moment.tm_sec != 0)
        text += ' ' + TimeText(time);
#else
    std::string text = Format("%x", moment);
    if (moment.tm_hour != 0 || moment.tm_min != 0 || moment.tm_sec != 0)
        text += ' ' + Format("%X", moment);
#endif
    return text;
}

std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    // These variants fill the caller's std::tm rather than a shared static one, so calls on
    // several threads do not overwrite each other.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return DateTimeText(local);
}

} // namespace optswitch
