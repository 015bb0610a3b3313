// SPDX-License-Identifier: MIT
#include "core/lines/line_starts.h"

#include "core/lines/vector_choice.h"

namespace optswitch {

void KeyStartBytes::Add(unsigned char byte)
{
    bytes_[byte] = true;
    if (byte < 128)
        lowNibble_[byte & 15] |= static_cast<std::uint8_t>(1u << (byte >> 4));
    if (byte < 128) {
        lowest_ = byte < lowest_ ? byte : lowest_;
        highest_ = byte > highest_ ? byte : highest_;
    }
}

namespace {

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Whether the line starting at `at` (whose first byte is no break) may carry an option key: its
// first byte after the leading bytes <= 32 is a key start byte, or the data ends before one.
bool MayHoldKey(const char* data, std::size_t size, std::size_t at, const KeyStartBytes& starts)
{
    while (at < size && static_cast<unsigned char>(data[at]) <= 32) {
        if (IsBreak(data[at]))
            return false; // a line of blanks only
        ++at;
    }
    return at == size || starts.Has(static_cast<unsigned char>(data[at]));
}

// The bytewise rule from offset `from` on; `lineStart` tells whether `from` starts a line, and
// `afterCr` whether the byte before it is a CR.
std::size_t FindFrom(const char* data, std::size_t from, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets,
    std::size_t found, bool lineStart, bool afterCr)
{
    for (std::size_t i = from; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!afterCr)
                offsets[found++] = static_cast<std::uint32_t>(i);
        } else if (c == '\r') {
            if (i + 1 == size || data[i + 1] != '\n')
                offsets[found++] = static_cast<std::uint32_t>(i);
        } else if (lineStart && MayHoldKey(data, size, i, starts)) {
            offsets[found++] = static_cast<std::uint32_t>(i);
        }
        lineStart = IsBreak(c);
        afterCr = c == '\r';
    }
    return found;
}

#ifdef OPTSWITCH_X86_VECTORS

// Both vector finders work on masks of one bit per byte: the line starts whose first byte may
// begin a key (or is <= 32, to be looked at more closely), the lone LFs and the CRs without LF.
// A line start is marked when the byte before it is a break; the marks are then checked one by
// one by the bytewise rule, so that every finder finds exactly the same places.
inline std::size_t Collect(const char* data, std::size_t size, std::size_t base, std::uint32_t starts, std::uint32_t lone,
    const KeyStartBytes& keyStarts, std::uint32_t* offsets, std::size_t found)
{
    std::uint32_t marks = starts | lone;
    while (marks != 0) {
        const std::size_t at = base + static_cast<std::size_t>(__builtin_ctz(marks));
        if ((lone >> (at - base) & 1) != 0 || MayHoldKey(data, size, at, keyStarts))
            offsets[found++] = static_cast<std::uint32_t>(at);
        marks &= marks - 1;
    }
    return found;
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i blank = _mm256_set1_epi8(32);
    const __m256i lowNibbleMask = _mm256_set1_epi8(15);
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts.LowNibble().data()));
    const __m256i lowTable = _mm256_broadcastsi128_si256(table);
    // bit h for a high nibble h below 8; nothing for bytes from 128, which are marked apart
    const __m256i highBits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0,
        0, 0, 0, 0, 0, 0, 0);
    std::size_t found = 0;
    std::uint32_t breakBefore = 1; // data[0] starts a line
    std::uint32_t crBefore = 0;
    std::size_t i = 0;
    for (; i + 32 < size; i += 32) { // one byte beyond the block is read: whether a CR has its LF
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
        const std::uint32_t breaks = crs | lfs;
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(block));
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(block, blank), block)));
        const __m256i lowHits = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(block, lowNibbleMask));
        const __m256i highHits = _mm256_shuffle_epi8(highBits, _mm256_and_si256(_mm256_srli_epi16(block, 4), lowNibbleMask));
        const auto inSet = ~static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(lowHits, highHits), _mm256_setzero_si256())));
        const std::uint32_t lineStarts = ((breaks << 1) | breakBefore) & ~breaks & (inSet | high | low);
        const std::uint32_t lfAfter = (lfs >> 1) | (data[i + 32] == '\n' ? 0x80000000u : 0);
        const std::uint32_t lone = (lfs & ~((crs << 1) | crBefore)) | (crs & ~lfAfter);
        found = Collect(data, size, i, lineStarts, lone, starts, offsets, found);
        breakBefore = breaks >> 31;
        crBefore = crs >> 31;
    }
    return FindFrom(data, i, size, starts, offsets, found, breakBefore != 0, crBefore != 0);
}

std::size_t FindSse2(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(32);
    const __m128i lowest = _mm_set1_epi8(static_cast<char>(starts.Lowest()));
    const __m128i highest = _mm_set1_epi8(static_cast<char>(starts.Highest()));
    std::size_t found = 0;
    std::uint32_t breakBefore = 1;
    std::uint32_t crBefore = 0;
    std::size_t i = 0;
    for (; i + 16 < size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const std::uint32_t breaks = crs | lfs;
        const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, blank), block)));
        // the range from the lowest to the highest key start byte: a superset the check narrows
        const auto inRange = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(block, lowest), block), _mm_cmpeq_epi8(_mm_min_epu8(block, highest), block))));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(block));
        const std::uint32_t lineStarts = ((breaks << 1) | breakBefore) & ~breaks & (inRange | high | low) & 0xFFFF;
        const std::uint32_t lfAfter = (lfs >> 1) | (data[i + 16] == '\n' ? 0x8000u : 0);
        const std::uint32_t lone = ((lfs & ~((crs << 1) | crBefore)) | (crs & ~lfAfter)) & 0xFFFF;
        found = Collect(data, size, i, lineStarts, lone, starts, offsets, found);
        breakBefore = breaks >> 15 & 1;
        crBefore = crs >> 15 & 1;
    }
    return FindFrom(data, i, size, starts, offsets, found, breakBefore != 0, crBefore != 0);
}

#else

// No x86 vectors in this build: only the bytewise finder.
constexpr line_starts::Finder FindSse2 = nullptr;
constexpr line_starts::Finder FindAvx2 = nullptr;

#endif

} // namespace

std::size_t NextLineBreak(const char* data, std::size_t from, std::size_t size)
{
#ifdef OPTSWITCH_X86_VECTORS
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (mask != 0)
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (from < size && !IsBreak(data[from]))
        ++from;
    return from;
}

namespace line_starts {

std::size_t Bytewise(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    return FindFrom(data, 0, size, starts, offsets, 0, true, false);
}

Finder Sse2()
{
    return FindSse2;
}

Finder Avx2()
{
    return vector_choice::IfCpuHasAvx2<Finder>(FindAvx2);
}

} // namespace line_starts

std::size_t FindLinesToLookAt(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    static const line_starts::Finder best = vector_choice::Fastest(line_starts::Avx2(), line_starts::Sse2(), line_starts::Bytewise);
    return best(data, size, starts, offsets);
}

} // namespace optswitch
