// SPDX-License-Identifier: MIT
// Loading a line list: the lines agree with the plain reference split, whatever the bytes.
#include "fuzz_files.h"
#include "core/line_list.h"
#include "literal_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = ScratchPath("lines");
    WriteScratch(path, data, size);
    if (StartsAsUtf16(std::string(reinterpret_cast<const char*>(data), size))) {
        FUZZ_CHECK(FailsWithError([&] { optswitch::LoadLineList(path); }));
        return 0;
    }
    const auto lines = optswitch::LoadLineList(path);
    const auto expected = LiteralLines(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(lines == expected);
    for (const auto& line : lines)
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    return 0;
}
