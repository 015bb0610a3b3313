// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace optswitch {

// Writes the offset of every line break in data[0, size) to `offsets`, in order, and returns how
// many there are: every CR, and every LF but one right after a CR of the data (the second half of
// a CR LF, which its CR stands for). An LF at data[0] is always written: what comes before the
// data is not looked at. Lines are short and files long, so the bytes are looked at thirty-two or
// sixteen at a time where the processor allows.
std::size_t FindLineBreaks(const char* data, std::size_t size, std::uint32_t* offsets);

// The ways of finding them, each callable on its own so that they can be checked against each
// other; a finder the processor or the build lacks is null.
namespace line_breaks {
using Finder = std::size_t (*)(const char* data, std::size_t size, std::uint32_t* offsets);
std::size_t Bytewise(const char* data, std::size_t size, std::uint32_t* offsets);
Finder Sse2();
Finder Avx2();
} // namespace line_breaks

} // namespace optswitch
