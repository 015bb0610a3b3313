#include "core/system/date_time_text.h"

namespace optswitch {

namespace {

std::string Format(const char* format, const std::tm& moment)
{
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &moment);
    return std::string(text, length);
}

} // namespace

std::string DateTimeText(const std::tm& moment)
{
    std::string text = Format("%x", moment);
    if (moment.tm_hour != 0 || moment.tm_min != 0 || moment.tm_sec != 0)
        text += ' ' + Format("%X", moment);
    return text;
}

std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return DateTimeText(local);
}

} // namespace optswitch
