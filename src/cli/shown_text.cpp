#include "cli/shown_text.h"

#include "core/text/display_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace optswitch::cli {

namespace {

constexpr std::string_view ReplacementCharacter = "\xef\xbf\xbd";

#ifdef _WIN32

// One piece at a time, so that a byte the code page lacks is replaced alone.
std::string Decoded(std::string_view bytes, int codePage)
{
    std::string text;
    const auto toUtf8 = [&](const wchar_t* wide, int count) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
        std::string piece(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide, count, piece.data(), size, nullptr, nullptr);
        text += piece;
    };
    for (std::size_t at = 0; at < bytes.size();) {
        // A double-byte code page's lead byte takes the byte after it.
        const std::size_t length = IsDBCSLeadByteEx(static_cast<UINT>(codePage), static_cast<BYTE>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        wchar_t wide[4];
        const int count = MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data() + at,
            static_cast<int>(length), wide, 4);
        if (count > 0)
            toUtf8(wide, count);
        else
            text += ReplacementCharacter;
        at += length;
    }
    return text;
}

#else

std::string Decoded(std::string_view bytes, int codePage)
{
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = iconv_open("UTF-8", "CP1252");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converters at all: every byte outside ASCII is unknown.
        std::string text;
        for (const char c : bytes)
            text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(ReplacementCharacter);
        return text;
    }
    std::string text;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        text.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte (or a cut-off double-byte sequence) the code page has no character for.
            text += ReplacementCharacter;
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return text;
}

#endif

// ShownText's UTF-8 with control characters (and backslashes, with `backslash`) as escapes.
std::string Escaped(const std::string& text, bool backslash)
{
    std::string escaped;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const char* named = nullptr;
        switch (c) {
        case '\a': named = "\\a"; break;
        case '\b': named = "\\b"; break;
        case '\t': named = "\\t"; break;
        case '\n': named = "\\n"; break;
        case '\v': named = "\\v"; break;
        case '\f': named = "\\f"; break;
        case '\r': named = "\\r"; break;
        default: break;
        }
        if (named) {
            escaped += named;
        } else if (code < 0x20 || code == 0x7F) {
            escaped += '\\';
            escaped += static_cast<char>('0' + (code >> 6));
            escaped += static_cast<char>('0' + ((code >> 3) & 7));
            escaped += static_cast<char>('0' + (code & 7));
        } else if (c == '\\' && backslash) {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string ShownText(std::string_view bytes, int codePage)
{
    if (IsUtf8(bytes))
        return std::string(bytes);
    return Decoded(bytes, codePage);
}

std::string ShownText(std::string_view bytes)
{
    static const int codePage = UserLegacyCodePage();
    return ShownText(bytes, codePage);
}

std::string ShownName(std::string_view bytes)
{
    return Escaped(ShownText(bytes), true);
}

std::string ShownError(std::string_view bytes)
{
    return Escaped(ShownText(bytes), false);
}

} // namespace optswitch::cli
