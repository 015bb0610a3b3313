// SPDX-License-Identifier: MIT
#include "core/legacy_code_page.h"

#include <initializer_list>

namespace optswitch {

int LegacyCodePageOf(std::string_view locale)
{
    // The language is the text before the first of "_-.@", so POSIX names ("sr_RS@latin") and BCP
    // 47 tags ("sr-Latn-RS") both give "sr".
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    const auto at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at + 1);
    const auto in = [&](std::initializer_list<std::string_view> languages) {
        for (const auto candidate : languages)
            if (language == candidate)
                return true;
        return false;
    };
    if (language == "sr")
        return modifier == "latin" || locale.find("-Latn") != std::string_view::npos ? 1250 : 1251;
    if (in({"hu", "cs", "pl", "sk", "sl", "hr", "bs", "ro", "sq", "hsb", "dsb"}))
        return 1250;
    if (in({"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "ba", "tg"}))
        return 1251;
    if (language == "el")
        return 1253;
    if (in({"tr", "az"}))
        return 1254;
    if (in({"he", "yi"}))
        return 1255;
    if (in({"ar", "fa", "ur"}))
        return 1256;
    if (in({"et", "lv", "lt"}))
        return 1257;
    if (language == "vi")
        return 1258;
    if (language == "th")
        return 874;
    if (language == "ja")
        return 932;
    if (language == "ko")
        return 949;
    if (language == "zh") {
        const std::string_view region = locale.substr(language.size());
        // Both the POSIX "_TW" form and the BCP 47 "-TW" form count as traditional, so "zh-TW"
        // gives 950 and "zh-CN" gives 936.
        const bool traditional = region.rfind("_TW", 0) == 0 || region.rfind("_HK", 0) == 0 || region.rfind("_MO", 0) == 0
            || region.rfind("-TW", 0) == 0 || region.rfind("-HK", 0) == 0 || region.rfind("-MO", 0) == 0
            || region.rfind("-Hant", 0) == 0;
        return traditional ? 950 : 936;
    }
    return 1252;
}

// Only the four double-byte code pages have lead bytes; every other code page is single-byte here.
bool IsLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    // The bytes 0xA0 to 0xDF fall between the two lead ranges and stand alone as one-byte
    // characters.
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

} // namespace optswitch
