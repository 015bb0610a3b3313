// SPDX-License-Identifier: MIT
// Text for the screen on Windows, run under Wine: bytes that are valid UTF-8 show as UTF-8, other bytes
// in the legacy code page of the user's locale, whose number the test is given.
// Usage: tst_win32_text CODE_PAGE_EXPECTED_FOR_THE_LOCALE
#include "core/legacy_code_page.h"
#include "hex_units.h"
#include "win32/shown_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

int failures = 0;

void Expect(const std::wstring& actual, const std::wstring& expected, const char* what)
{
    if (actual == expected)
        return;
    ++failures;
    std::printf("FAIL: %s\n    actual:   %s\n    expected: %s\n", what, HexUnits(actual).c_str(), HexUnits(expected).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: tst_win32_text CODE_PAGE\n");
        return 2;
    }
    const unsigned expectedCodePage = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));

    struct Case {
        const char* what;
        std::string bytes;
        unsigned codePage;
        std::wstring shown;
    };
    const std::vector<Case> cases {
        {"valid UTF-8 is UTF-8 whatever the code page", "ment\xc3\xa9s", 1250, L"ment\u00e9s"},
        {"Windows-1250 e acute", "ment\xe9s", 1250, L"ment\u00e9s"},
        {"Windows-1250 o double acute", "\xf5r", 1250, L"\u0151r"},
        {"the same byte in Windows-1252", "\xf5r", 1252, L"\u00f5r"},
        {"Windows-1250 c caron", "\xe8", 1250, L"\u010d"},
        {"Windows-1252 e grave", "\xe8", 1252, L"\u00e8"},
        {"a cut UTF-8 sequence is not UTF-8", "a\xc3", 1250, L"a\u0102"},
        {"an encoded surrogate is not UTF-8", "\xed\xa0\x80", 1252, L"\u00ed\u00a0\u20ac"},
        {"ASCII", "Config", 1252, L"Config"},
        {"empty", "", 1250, L""},
    };
    for (const auto& test : cases)
        Expect(ShownText(test.bytes, test.codePage), test.shown, test.what);

    const auto userCodePage = static_cast<unsigned>(UserLegacyCodePage());
    if (userCodePage != expectedCodePage) {
        ++failures;
        std::printf("FAIL: the locale's legacy code page is %u, expected %u\n", userCodePage, expectedCodePage);
    }
    // Bytes from this locale's legacy code page show in it.
    Expect(ShownText("\xe8"), expectedCodePage == 1250 ? L"\u010d" : L"\u00e8", "the locale's code page is used");
    Expect(ShownText("Vend\xc3\xa9g"), L"Vend\u00e9g", "UTF-8 in any locale");

    // Data shown in a control: control characters as their pictures, "&" as itself in a caption.
    Expect(ShownName("Two\nlines\x1b\x7f&"), L"Two\u25d9lines\u2190\u2302&", "control characters in a name");
    Expect(ShownCaption("R&D \x09mode"), L"R&&D \u25cbmode", "a caption's & is not a shortcut");

    const std::string utf8 = Utf8(L"Vend\u00e9g \u0151 \U0001F600");
    if (utf8 != "Vend\xc3\xa9g \xc5\x91 \xf0\x9f\x98\x80") {
        ++failures;
        std::printf("FAIL: UTF-8 of a shown text\n");
    }

    std::printf("%d failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}
