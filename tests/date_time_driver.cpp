// SPDX-License-Identifier: MIT
// Prints the log's time stamp for 15 December 2026, 12:22:51 and for midnight of that day, one a
// line, in the locale that the environment gives (tests/tst_date_time.sh runs it in Hungarian).
// With the argument "setlocale" it first takes the C library's locale from the environment, as the
// Qt window does; the Win32 window never does, so its C library stays in the "C" locale.
#include "core/date_time_text.h"

#include <clocale>
#include <cstdio>
#include <string_view>

int main(int argc, char* argv[])
{
    if (argc > 1 && std::string_view(argv[1]) == "setlocale")
        std::setlocale(LC_ALL, "");
    std::tm moment {};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 15;
    moment.tm_wday = 2;
    moment.tm_hour = 12;
    moment.tm_min = 22;
    moment.tm_sec = 51;
    std::printf("%s\n", optswitch::DateTimeText(moment).c_str());
    moment.tm_hour = moment.tm_min = moment.tm_sec = 0;
    std::printf("%s\n", optswitch::DateTimeText(moment).c_str());
    return 0;
}
