/*
 * Decides whether bytes are strict UTF-8 and, for text that is not, which Windows legacy code page
 * to read it in. Utf8SequenceLength checks one sequence, and IsUtf8 walks the whole text through
 * it. UserLegacyCodePage takes the system's code page on Windows; elsewhere it reads a locale name
 * from the environment and maps its language part through LegacyCodePageOf. No state is shared
 * between calls.
 */
#include "core/text/display_encoding.h"

#include <cstdlib>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#endif

namespace optswitch {

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4; a continuation byte (10xxxxxx) or 0xF8 to 0xFF gives 0. For example, 0xC3 >>
    // 5 is 6, so the length is 2.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // `at` must be below bytes.size(), because byte(at) is read before any bound check; a sequence
    // that runs past the end counts as invalid.
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) >> 6) != 0x2)
            return 0;
    // 0x7F >> length keeps only the payload bits of the lead byte. For "é" (C3 A9): 0xC3 & 0x1F is
    // 3, and (3 << 6) | 0x29 is 0xE9.
    unsigned code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    constexpr unsigned Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // This rejects overlong forms (C0 80 decodes to 0, below 0x80) and encoded surrogates (ED A0
    // 80 decodes to 0xD800).
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

int LegacyCodePageOf(std::string_view locale)
{
    // The language is everything before the first of "_-.@": "hu_HU.UTF-8" gives "hu". An empty
    // locale gives an empty language and falls through to 1252.
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    const std::string_view modifier = locale.find('@') == std::string_view::npos ? "" : locale.substr(locale.find('@') + 1);
    const auto in = [&](std::initializer_list<std::string_view> languages) {
        for (const auto candidate : languages)
            if (language == candidate)
                return true;
        return false;
    };
    if (language == "sr")
        return modifier == "latin" ? 1250 : 1251;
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
        // The region is whatever follows the language and is matched as a prefix: "zh_TW.UTF-8" is
        // traditional, and "zh_CN" or a bare "zh" is 936.
        const std::string_view region = locale.substr(language.size());
        const bool traditional = region.rfind("_TW", 0) == 0 || region.rfind("_HK", 0) == 0 || region.rfind("_MO", 0) == 0
            || region.rfind("-Hant", 0) == 0;
        return traditional ? 950 : 936;
    }
    return 1252;
}

int UserLegacyCodePage()
{
#ifdef _WIN32
    return static_cast<int>(GetACP());
#else
    // The order matters: LC_ALL overrides the other two.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return LegacyCodePageOf(value);
    }
    // With nothing set, the result is the same as for an unlisted language.
    return 1252;
#endif
}

} // namespace optswitch
