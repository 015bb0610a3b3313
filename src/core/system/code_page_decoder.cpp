// SPDX-License-Identifier: MIT
#include "core/system/code_page_decoder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace optswitch {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

#ifdef _WIN32

// One character at a time, so that a byte the code page lacks is replaced alone.
std::u16string Decoded(std::string_view bytes, int codePage)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = IsLeadByte(codePage, static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        wchar_t wide[4];
        const int count = MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data() + at,
            static_cast<int>(length), wide, 4);
        // The system maps a byte its code page leaves undefined (0x81 in Windows-1250) to the C1
        // control of that number, which no Windows code page defines as such: unknown, as elsewhere.
        const bool undefined = count <= 0 || (count == 1 && wide[0] >= 0x80 && wide[0] <= 0x9F);
        if (undefined)
            text += ReplacementCharacter;
        else
            text.append(reinterpret_cast<const char16_t*>(wide), static_cast<std::size_t>(count));
        at += length;
    }
    return text;
}

#else

std::u16string Decoded(std::string_view bytes, int codePage)
{
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-16LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = iconv_open("UTF-16LE", "CP1252");
    std::u16string text;
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converters at all: every byte outside ASCII is unknown.
        for (const char c : bytes)
            text += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : ReplacementCharacter;
        return text;
    }
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    unsigned char buffer[256];
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        const std::size_t produced = static_cast<std::size_t>(out - reinterpret_cast<char*>(buffer));
        for (std::size_t i = 0; i + 1 < produced; i += 2)
            text += static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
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

} // namespace

bool CodePageDecoder::IsLeadByte(unsigned char byte) const
{
    return optswitch::IsLeadByte(codePage_, byte);
}

std::u16string CodePageDecoder::Decode(std::string_view bytes) const
{
    return Decoded(bytes, codePage_);
}

} // namespace optswitch
