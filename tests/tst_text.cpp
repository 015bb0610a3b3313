// SPDX-License-Identifier: MIT
// The text module: the UTF-8 reader, the code page of the user's language and the bytes for the
// screen that the windows and optswitch-cli show. Runs without Qt: on Linux and, cross-built,
// under Wine (where the user's language comes from the Windows locale instead of the environment).
#include "shown_values.h"

#include "core/legacy_code_page.h"
#include "core/screen_text.h"
#include "core/utf8.h"

#include <cstdlib>
#include <string>

using namespace optswitch;

namespace {

// Each case pairs a byte string with whether IsUtf8 accepts it; only the first three pass, and the
// rest each break one rule of well-formed UTF-8, as their names say.
TEST_CASE("UTF-8 is validated")
{
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII", "Config", true},
        {"empty", "", true},
        {"two, three and four bytes", "\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80", true},
        {"a Windows-1250 byte", "ment\xe9s", false},
        {"a cut sequence", "a\xc3", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an encoded surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a stray continuation byte", "\x80", false},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        CHECK(IsUtf8(c.bytes) == c.utf8);
    }
    INFO("WTF-8 keeps a lone surrogate");
    char32_t point = 0;
    // DecodeUtf8 returns how many bytes it read from the given offset; with Surrogates::Kept the
    // three-byte surrogate sequence is taken whole, so it reads 3 and sets point to 0xD83C.
    CHECK(DecodeUtf8("\xed\xa0\xbc", 0, point, Surrogates::Kept) == std::size_t(3));
    CHECK(point == 0xD83C);
    // With the default setting the same bytes read as 0, which is how DecodeUtf8 refuses a
    // sequence.
    CHECK(DecodeUtf8("\xed\xa0\xbc", 0, point) == std::size_t(0));
}

// Locale names come in both the underscore and the hyphen form, with or without an encoding
// suffix. For Serbian the script decides, since a Latin tag gives 1250 where plain sr_RS gives
// 1251. "C", the empty name and the languages without a code page of their own all fall back to
// 1252.
TEST_CASE("the code page of each language")
{
    struct Case {
        const char* locale;
        int codePage;
    };
    const Case cases[] = {
        {"hu_HU.UTF-8", 1250},
        {"hu-HU", 1250},
        {"cs", 1250},
        {"pl_PL", 1250},
        {"sr_RS@latin", 1250},
        {"sr-Latn-RS", 1250},
        {"sr_RS", 1251},
        {"ru_RU.UTF-8", 1251},
        {"el_GR", 1253},
        {"tr_TR", 1254},
        {"he_IL", 1255},
        {"ar_EG", 1256},
        {"lt_LT", 1257},
        {"vi_VN", 1258},
        {"th_TH", 874},
        {"ja_JP", 932},
        {"ko_KR", 949},
        {"zh_CN", 936},
        {"zh_TW", 950},
        {"zh-TW", 950},
        {"zh-Hant-HK", 950},
        {"en_US.UTF-8", 1252},
        {"de-DE", 1252},
        {"C", 1252},
        {"", 1252},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.locale));
        CHECK(LegacyCodePageOf(c.locale) == c.codePage);
    }
}

// ScreenText passes valid UTF-8 through unchanged whatever the code page. Any other input is
// converted as a whole from the given code page, even its UTF-8-like runs. A byte the code page
// has no character for becomes the replacement character rather than being dropped.
TEST_CASE("bytes for the screen")
{
    struct Case {
        const char* name;
        std::string bytes;
        int codePage;
        std::string shown;
    };
    const Case cases[] = {
        {"valid UTF-8 is UTF-8 whatever the code page", "ment\xc3\xa9s", 1250, "ment\xc3\xa9s"},
        {"Windows-1250 o double acute", "Gy\xf5z\xf5", 1250, "Gy\xc5\x91z\xc5\x91"},
        {"the same bytes in Windows-1252", "Gy\xf5z\xf5", 1252, "Gy\xc3\xb5z\xc3\xb5"},
        {"Windows-1251", "\xc8\xec\xff", 1251, "\xd0\x98\xd0\xbc\xd1\x8f"},
        {"a whole name in its code page, UTF-8-like bytes too", "\xc3\xa9\xe9", 1250, "\xc4\x82\xc2\xa9\xc3\xa9"},
        {"a byte the code page lacks", "a\x81"
                                       "b",
            1250, "a\xef\xbf\xbd"
                  "b"},
        {"an encoded surrogate is not UTF-8", "\xed\xa0\x80", 1252, "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"a Shift_JIS pair", "\x93\xfa", 932, "\xe6\x97\xa5"},
        {"empty", "", 1250, ""},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        CHECK(ScreenText(c.bytes, c.codePage) == c.shown);
        // The UTF-16 result must equal the UTF-8 result converted, so both outputs always show the
        // same characters.
        CHECK(ScreenTextUtf16(c.bytes, c.codePage) == Utf16FromUtf8(c.shown));
    }
}

#ifndef _WIN32
// The code page follows the character-type setting, never the messages' language.
TEST_CASE("the user's code page follows the character type")
{
    struct Case {
        const char* name;
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* lcMessages;
        int codePage;
    };
    // The precedence is LC_ALL, then LC_CTYPE, then LANG, and LC_MESSAGES never counts. An empty
    // LC_ALL counts as unset, and with nothing set the result is 1252.
    const Case cases[] = {
        {"LANG alone", nullptr, nullptr, "hu_HU.UTF-8", nullptr, 1250},
        {"LC_MESSAGES does not count", nullptr, nullptr, "hu_HU.UTF-8", "en_US.UTF-8", 1250},
        {"LC_MESSAGES alone does not count", nullptr, nullptr, nullptr, "hu_HU.UTF-8", 1252},
        {"LC_CTYPE over LANG", nullptr, "ru_RU.UTF-8", "hu_HU.UTF-8", nullptr, 1251},
        {"LC_ALL over LC_CTYPE", "el_GR.UTF-8", "ru_RU.UTF-8", "hu_HU.UTF-8", nullptr, 1253},
        {"LC_ALL over LANG", "el_GR.UTF-8", nullptr, "hu_HU.UTF-8", nullptr, 1253},
        {"an empty LC_ALL is unset", "", nullptr, "cs_CZ.UTF-8", nullptr, 1250},
        {"nothing set", nullptr, nullptr, nullptr, nullptr, 1252},
    };
    // A null value unsets the variable, so each case is checked against exactly the four settings
    // it lists.
    const auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        // All four variables are set or cleared in every pass, so no setting from an earlier case
        // leaks into a later one.
        put("LC_ALL", c.lcAll);
        put("LC_CTYPE", c.lcCtype);
        put("LANG", c.lang);
        put("LC_MESSAGES", c.lcMessages);
        CHECK(UserLegacyCodePage() == c.codePage);
    }
    INFO("shown in the user's code page");
    // ScreenText without a code page uses the user's. Here LANG gives 1250 while LC_MESSAGES is
    // ignored, so the bytes come out as in the Windows-1250 case above.
    put("LC_ALL", nullptr);
    put("LC_CTYPE", nullptr);
    put("LANG", "hu_HU.UTF-8");
    put("LC_MESSAGES", "en_US.UTF-8");
    CHECK(ScreenText("Gy\xf5z\xf5") == std::string("Gy\xc5\x91z\xc5\x91"));
}
#endif

} // namespace
