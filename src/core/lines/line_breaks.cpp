// SPDX-License-Identifier: MIT
#include "core/lines/line_breaks.h"

#include "core/lines/vector_choice.h"

namespace optswitch {

namespace {

// `afterCr`: the byte before data[from] is a CR of the data.
std::size_t FindFrom(const char* data, std::size_t from, std::size_t size, std::uint32_t* offsets, std::size_t found, bool afterCr)
{
    for (std::size_t i = from; i < size; ++i) {
        // A CR always counts. An LF counts only when the byte before it is no CR, so a CR LF
        // yields one offset, the CR's. Bytewise starts with afterCr false, so an LF at data[0] is
        // written.
        if (data[i] == '\r' || (data[i] == '\n' && !afterCr))
            offsets[found++] = static_cast<std::uint32_t>(i);
        afterCr = data[i] == '\r';
    }
    return found;
}

#ifdef OPTSWITCH_X86_VECTORS

// Adds the offset of each byte whose bit is set in `mask`, a block's compare result, to `offsets`;
// the block starts at `blockStart`. Returns the count of offsets now written.
inline std::size_t AddMarked(std::uint32_t mask, std::size_t blockStart, std::uint32_t* offsets, std::size_t found)
{
    // mask &= mask - 1 clears the lowest set bit, so each pass writes the next marked byte's
    // offset, lowest first, and the offsets stay in order.
    for (; mask != 0; mask &= mask - 1)
        offsets[found++] = static_cast<std::uint32_t>(blockStart + static_cast<std::size_t>(__builtin_ctz(mask)));
    return found;
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const char* data, std::size_t size, std::uint32_t* offsets)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t found = 0;
    std::uint32_t crBefore = 0;
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
        // An LF right after a CR is dropped. crs << 1 marks each byte that follows a CR in this
        // block, and crBefore marks byte 0 when the last block ended in CR. For example, with a CR
        // at bit 4 and an LF at bit 5, bit 5 is masked off and only offset 4 is added.
        found = AddMarked(crs | (lfs & ~((crs << 1) | crBefore)), i, offsets, found);
        // The block's last byte is bit 31. The shift above loses it, so it is carried into the
        // next block's bit 0 or into the bytewise tail.
        crBefore = crs >> 31;
    }
    // The fewer than thirty-two bytes left are scanned bytewise, told whether the byte before them
    // was a CR.
    return FindFrom(data, i, size, offsets, found, crBefore != 0);
}

std::size_t FindSse2(const char* data, std::size_t size, std::uint32_t* offsets)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t found = 0;
    std::uint32_t crBefore = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        found = AddMarked(crs | (lfs & ~((crs << 1) | crBefore)), i, offsets, found);
        crBefore = crs >> 15;
    }
    return FindFrom(data, i, size, offsets, found, crBefore != 0);
}

#else

// No x86 vectors in this build: only the bytewise finder.
constexpr line_breaks::Finder FindSse2 = nullptr;
constexpr line_breaks::Finder FindAvx2 = nullptr;

#endif

} // namespace

namespace line_breaks {

std::size_t Bytewise(const char* data, std::size_t size, std::uint32_t* offsets)
{
    return FindFrom(data, 0, size, offsets, 0, false);
}

Finder Sse2()
{
    return FindSse2;
}

Finder Avx2()
{
    return vector_choice::IfCpuHasAvx2<Finder>(FindAvx2);
}

} // namespace line_breaks

std::size_t FindLineBreaks(const char* data, std::size_t size, std::uint32_t* offsets)
{
    // The finder is picked once, at the first call, and kept in a function-local static for every
    // later call.
    static const line_breaks::Finder best = vector_choice::Fastest(line_breaks::Avx2(), line_breaks::Sse2(), line_breaks::Bytewise);
    return best(data, size, offsets);
}

} // namespace optswitch
