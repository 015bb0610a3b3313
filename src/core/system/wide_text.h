#pragma once

#include <string>
#include <string_view>

namespace optswitch {

// Inside the program every text is a byte string, UTF-8 where it came from the system; Windows
// names files in UTF-16. These convert between the two without losing a name that Windows can
// hold: a lone surrogate (allowed in NTFS names) is written as its own three-byte sequence
// (WTF-8), and comes back as the same unit.

// UTF-16 to UTF-8 bytes, lone surrogates kept as described above.
std::string Utf8FromUtf16(std::u16string_view text);

// How the bytes that are not UTF-8 are read: a legacy code page (on Windows the ANSI code page,
// in which files and folders written by older programs name things).
class LegacyCodePage {
public:
    virtual ~LegacyCodePage() = default;
    // Whether the byte starts a two-byte character (double-byte code pages only).
    virtual bool IsLeadByte(unsigned char byte) const = 0;
    virtual std::u16string Decode(std::string_view bytes) const = 0;
};

// UTF-8 bytes to UTF-16. Every run of bytes that is not well-formed UTF-8 (a configuration file
// written in the legacy code page) is read in `legacy`, so a path made of both kinds of pieces
// still names the right file.
std::u16string Utf16FromBytes(std::string_view bytes, const LegacyCodePage& legacy);

#ifdef _WIN32
// The same at the system boundary, with the ANSI code page as the legacy one.
std::wstring WideText(std::string_view bytes);
std::string Utf8Text(std::wstring_view text);

// A path in the form the wide file functions take: made absolute, "/" read as "\", "." and ".."
// resolved, and prefixed with "\\?\" so that paths longer than 260 characters work as well.
std::wstring WidePath(const std::string& path);
#endif

} // namespace optswitch
