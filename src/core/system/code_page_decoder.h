// SPDX-License-Identifier: MIT
#pragma once

#include "core/legacy_code_page.h"

namespace optswitch {

// A Windows code page read through the system's converters (on Windows its own tables, elsewhere
// iconv's "CPnnnn"; Windows-1252 where iconv lacks the one asked for). A byte, or a double-byte
// pair, that the code page has no character for becomes U+FFFD, alone.
class CodePageDecoder : public LegacyCodePage {
public:
    explicit CodePageDecoder(int codePage)
        : codePage_(codePage)
    {
    }
    bool IsLeadByte(unsigned char byte) const override;
    std::u16string Decode(std::string_view bytes) const override;

private:
    int codePage_;
};

} // namespace optswitch
