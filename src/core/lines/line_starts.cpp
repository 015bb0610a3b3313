// SPDX-License-Identifier: MIT
#include "core/lines/line_starts.h"

#include "core/lines/vector_choice.h"

namespace optswitch {

void KeyStartBytes::MakeClasses()
{
    for (unsigned c = 0; c < 256; ++c) {
        unsigned bits = prefixLow_[c & 15] & prefixHigh_[c >> 4] & 7u;
        bits |= bytes_[c] ? 0x08u : 0;
        bits |= c <= 32 || c >= 128 ? 0x10u : 0;
        bits |= c <= 32 || c == '=' ? 0x20u : 0;
        classes_[c] = static_cast<std::uint8_t>(bits);
    }
}

void KeyStartBytes::Add(unsigned char byte)
{
    bytes_[byte] = true;
    if (wordFilter_)
        MakeClasses();
    if (byte < 128)
        lowNibble_[byte & 15] |= static_cast<std::uint8_t>(1u << (byte >> 4));
    if (byte < 128) {
        lowest_ = byte < lowest_ ? byte : lowest_;
        highest_ = byte > highest_ ? byte : highest_;
    }
}

void KeyStartBytes::AddKey(std::string_view key)
{
    if (key.empty())
        return;
    for (unsigned j = 1; j <= PrefixPlaces; ++j) {
        const auto bit = static_cast<std::uint8_t>(1u << (j - 1));
        if (key.size() == j)
            endsAt_ |= bit;
        if (key.size() > j) {
            const auto c = static_cast<unsigned char>(key[j]);
            prefixLow_[c & 15] |= bit;
            prefixHigh_[c >> 4] |= bit;
        }
    }
    if (wordFilter_)
        MakeClasses();
    if (key.size() > 8)
        return;
    std::uint64_t head = 0;
    std::memcpy(&head, key.data(), key.size());
    const std::size_t hash = WordHash(head, static_cast<unsigned>(key.size()));
    wordBits_[hash / 64] |= std::uint64_t {1} << (hash % 64);
}

namespace {

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Whether the line starting at `at` (whose first byte is no break) may carry an option key: its
// first byte after the leading bytes <= 32 is a key start byte and the filters on its first bytes
// do not rule it out, or the data ends before one. `PrefixChecked`: the caller has found that the
// second to fourth bytes pass their filter, where the line's first byte is above 32.
template <bool PrefixChecked = false>
inline bool MayHoldKey(const char* data, std::size_t size, std::size_t at, const KeyStartBytes& starts)
{
    const auto first = static_cast<unsigned char>(data[at]);
    if (first > 32) { // most lines: the key begins the line
        if constexpr (PrefixChecked)
            return starts.Has(first) && !starts.RulesOutByWordOnly(data, size, at);
        return starts.Has(first) && !starts.RulesOut(data, size, at);
    }
    while (at < size && static_cast<unsigned char>(data[at]) <= 32) {
        if (IsBreak(data[at]))
            return false; // a line of blanks only
        ++at;
    }
    return at == size || (starts.Has(static_cast<unsigned char>(data[at])) && !starts.RulesOut(data, size, at));
}

// The bytewise rule from offset `from` on; `lineStart` tells whether `from` starts a line, and
// `afterCr` whether the byte before it is a CR.
std::size_t FindFrom(const char* data, std::size_t from, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets,
    std::size_t found, bool lineStart, bool afterCr)
{
    for (std::size_t i = from; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!afterCr && !starts.LeavesOutLoneBreaks())
                offsets[found++] = static_cast<std::uint32_t>(i);
        } else if (c == '\r') {
            if ((i + 1 == size || data[i + 1] != '\n') && !starts.LeavesOutLoneBreaks())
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
inline unsigned LowestBit(std::uint32_t mask)
{
    return static_cast<unsigned>(__builtin_ctz(mask));
}

inline unsigned LowestBit(std::uint64_t mask)
{
    return static_cast<unsigned>(__builtin_ctzll(mask));
}

// `PrefixChecked`: the finder marked a line whose first byte is above 32 only when its second to
// fourth bytes pass their filter (KeyStartBytes::RulesOut), which is then not looked at again.
template <class Mask, bool PrefixChecked = false>
[[gnu::always_inline]] inline std::size_t CollectInline(const char* data, std::size_t size, std::size_t base, Mask starts, Mask lone,
    const KeyStartBytes& keyStarts, std::uint32_t* offsets, std::size_t found)
{
    lone &= static_cast<Mask>(keyStarts.LoneMask() != 0 ? ~Mask {0} : Mask {0});
    Mask marks = starts | lone;
    while (marks != 0) {
        const std::size_t at = base + LowestBit(marks);
        if ((lone >> (at - base) & 1) != 0 || MayHoldKey<PrefixChecked>(data, size, at, keyStarts))
            offsets[found++] = static_cast<std::uint32_t>(at);
        marks &= marks - 1;
    }
    return found;
}

// The same out of line, for the finders whose loops run faster without it in their midst.
template <class Mask, bool PrefixChecked = false>
[[gnu::noinline]] std::size_t Collect(const char* data, std::size_t size, std::size_t base, Mask starts, Mask lone,
    const KeyStartBytes& keyStarts, std::uint32_t* offsets, std::size_t found)
{
    return CollectInline<Mask, PrefixChecked>(data, size, base, starts, lone, keyStarts, offsets, found);
}

// Bit p set when byte p of `block` is one of the bytes below 128 that `table` holds (in the form
// of KeyStartBytes::LowNibble).
__attribute__((target("avx2"))) inline std::uint32_t InTable(__m256i block, __m256i table)
{
    const __m256i lowNibbleMask = _mm256_set1_epi8(15);
    // bit h for a high nibble h below 8; nothing for bytes from 128
    const __m256i highBits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0,
        0, 0, 0, 0, 0, 0, 0);
    const __m256i lowHits = _mm256_shuffle_epi8(table, _mm256_and_si256(block, lowNibbleMask));
    const __m256i highHits = _mm256_shuffle_epi8(highBits, _mm256_and_si256(_mm256_srli_epi16(block, 4), lowNibbleMask));
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(lowHits, highHits), _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) inline __m256i Broadcast(const std::array<std::uint8_t, 16>& table)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// What each byte of a block is, for the finder with the filters, as bits that one lookup of each
// half of the byte finds (a bit is set when the tables of both halves have it):
// bits 0 to 2: the byte may be byte 1, 2 or 3 of a key (KeyStartBytes::PrefixLow/PrefixHigh);
// bit 3: it may start a key (a superset of the key start bytes below 128, which the one-by-one
// check narrows); bit 4: below 32; bit 5: 32; bit 6: "="; bit 7: from 128 on.
struct ByteClasses {
    std::array<std::uint8_t, 16> low {};
    std::array<std::uint8_t, 16> high {};
    explicit ByteClasses(const KeyStartBytes& starts)
    {
        for (unsigned half = 0; half < 16; ++half) {
            low[half] = static_cast<std::uint8_t>(starts.PrefixLow()[half] | 0x90);
            high[half] = static_cast<std::uint8_t>(starts.PrefixHigh()[half] | (half < 2 ? 0x10 : 0) | (half >= 8 ? 0x80 : 0));
        }
        low[0] |= 0x20;
        high[2] |= 0x20;
        low['=' & 15] |= 0x40;
        high['=' >> 4] |= 0x40;
        for (unsigned c = 33; c < 128; ++c)
            if (starts.Has(static_cast<unsigned char>(c))) {
                low[c & 15] |= 0x08;
                high[c >> 4] |= 0x08;
            }
    }
};

__attribute__((target("avx2"))) inline std::uint32_t MaskOf(__m256i bytes)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// Bit p set when byte p of `classes` has one of the bits of `bits`.
__attribute__((target("avx2"))) inline std::uint32_t AnyOf(__m256i classes, char bits)
{
    return ~MaskOf(_mm256_cmpeq_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(bits)), _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) inline __m256i ClassesOf(const char* at, __m256i lowTable, __m256i highTable)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i nibble = _mm256_set1_epi8(15);
    return _mm256_and_si256(_mm256_shuffle_epi8(lowTable, _mm256_and_si256(block, nibble)),
        _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble)));
}

// The bytes of a block that end a key (<= 32 or "="), and those that may be byte 1, 2 or 3 of a
// key, one bit per byte.
struct PrefixMasks {
    std::uint32_t stops = 0;
    std::uint32_t prefix1 = 0, prefix2 = 0, prefix3 = 0;
};

__attribute__((target("avx2"))) inline PrefixMasks PrefixMasksOf(__m256i classes)
{
    return {AnyOf(classes, 0x70), MaskOf(_mm256_slli_epi16(classes, 7)), MaskOf(_mm256_slli_epi16(classes, 6)),
        MaskOf(_mm256_slli_epi16(classes, 5))};
}

// The finder for keys with the filters of KeyStartBytes::RulesOut. A line whose first byte may
// start a key is marked only when its next three bytes pass the prefix filter, found for 32 lines
// at once from the masks of this block and the next; the marks that are left are then checked one
// by one by the rule the bytewise finder follows. Each block's bytes are looked up once; only
// blocks with a line that starts like a key pay for the prefix masks (most lines do in some files,
// next to none in others).
__attribute__((target("avx2"))) std::size_t FindAvx2Filtered(
    const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    static_assert(KeyStartBytes::PrefixPlaces == 3);
    if (size < 64)
        return FindFrom(data, 0, size, starts, offsets, 0, true, false);
    const ByteClasses tables(starts);
    const __m256i lowTable = Broadcast(tables.low);
    const __m256i highTable = Broadcast(tables.high);
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const std::uint32_t endsAt1 = (starts.EndsAt() & 1) != 0 ? ~0u : 0u;
    const std::uint32_t endsAt2 = (starts.EndsAt() & 2) != 0 ? ~0u : 0u;
    const std::uint32_t endsAt3 = (starts.EndsAt() & 4) != 0 ? ~0u : 0u;
    const std::uint32_t loneMask = starts.LoneMask();
    std::size_t found = 0;
    std::uint32_t breakBefore = 1; // data[0] starts a line
    std::uint32_t crBefore = 0;
    __m256i classes = ClassesOf(data, lowTable, highTable);
    PrefixMasks current;      // this block's prefix masks, when `haveCurrent`
    bool haveCurrent = false; // made as the next block's in the round before
    std::size_t i = 0;
    // The next block is read too: whether a CR has its LF, the next bytes of a line that starts in
    // this one, and as many as the bytewise rule needs to apply its filters.
    for (; i + 64 <= size; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i nextClasses = ClassesOf(data + i + 32, lowTable, highTable);
        const std::uint32_t crs = MaskOf(_mm256_cmpeq_epi8(block, cr));
        const std::uint32_t lfs = MaskOf(_mm256_cmpeq_epi8(block, lf));
        const std::uint32_t breaks = crs | lfs;
        const std::uint32_t lineStarts0 = ((breaks << 1) | breakBefore) & ~breaks;
        std::uint32_t keyStarts = MaskOf(_mm256_slli_epi16(classes, 4)) & lineStarts0;
        if (keyStarts != 0) {
            if (!haveCurrent)
                current = PrefixMasksOf(classes);
            const PrefixMasks next = PrefixMasksOf(nextClasses);
            const auto at = [](std::uint32_t now, std::uint32_t later, unsigned j) { return (now >> j) | (later << (32 - j)); };
            // byte j of each line: a key's byte there, or its end where a key is that short
            const std::uint32_t end1 = at(current.stops, next.stops, 1) & endsAt1;
            const std::uint32_t end2 = end1 | (at(current.stops, next.stops, 2) & endsAt2);
            const std::uint32_t end3 = end2 | (at(current.stops, next.stops, 3) & endsAt3);
            keyStarts &= (end1 | at(current.prefix1, next.prefix1, 1)) & (end2 | at(current.prefix2, next.prefix2, 2))
                & (end3 | at(current.prefix3, next.prefix3, 3));
            current = next;
            haveCurrent = true;
        } else {
            haveCurrent = false;
        }
        const std::uint32_t lineStarts = keyStarts | (lineStarts0 & AnyOf(classes, static_cast<char>(0xB0)));
        const std::uint32_t lfAfter = (lfs >> 1) | (data[i + 32] == '\n' ? 0x80000000u : 0);
        const std::uint32_t lone = ((lfs & ~((crs << 1) | crBefore)) | (crs & ~lfAfter)) & loneMask;
        if ((lineStarts | lone) != 0)
            found = Collect<std::uint32_t, true>(data, size, i, lineStarts, lone, starts, offsets, found);
        breakBefore = breaks >> 31;
        crBefore = crs >> 31;
        classes = nextClasses;
    }
    return FindFrom(data, i, size, starts, offsets, found, breakBefore != 0, crBefore != 0);
}

__attribute__((target("avx2"))) std::size_t FindAvx2Exact(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i blank = _mm256_set1_epi8(32);
    const __m256i lowTable = Broadcast(starts.LowNibble());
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
        const std::uint32_t lineStarts = ((breaks << 1) | breakBefore) & ~breaks & (InTable(block, lowTable) | high | low);
        const std::uint32_t lfAfter = (lfs >> 1) | (data[i + 32] == '\n' ? 0x80000000u : 0);
        const std::uint32_t lone = (lfs & ~((crs << 1) | crBefore)) | (crs & ~lfAfter);
        found = Collect(data, size, i, lineStarts, lone, starts, offsets, found);
        breakBefore = breaks >> 31;
        crBefore = crs >> 31;
    }
    return FindFrom(data, i, size, starts, offsets, found, breakBefore != 0, crBefore != 0);
}

std::size_t FindAvx2(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    return starts.UsesWordFilter() ? FindAvx2Filtered(data, size, starts, offsets) : FindAvx2Exact(data, size, starts, offsets);
}

// The finder with the filters for processors with AVX-512 byte permutes: 64 bytes at a time, each
// byte's class (KeyStartBytes::Classes) found exactly by one lookup in a table of all 256 bytes
// (two permutes across two registers each), the classes of bytes 1 to 3 of every line moved under
// its first byte by one more permute each, and the tests of their bits made straight into masks.
#define OPTSWITCH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

OPTSWITCH_AVX512 inline __m512i ExactClassesOf(const char* at, const __m512i table[4])
{
    const __m512i block = _mm512_loadu_si512(at);
    const __m512i low = _mm512_permutex2var_epi8(table[0], block, table[1]);
    // Most blocks are plain ASCII: the half of the table for bytes from 128 on is looked at only
    // where the block has such a byte (a two-register permute costs several cycles on some
    // processors).
    const std::uint64_t high = _mm512_movepi8_mask(block);
    if (high == 0)
        return low;
    return _mm512_mask_blend_epi8(high, low, _mm512_permutex2var_epi8(table[2], block, table[3]));
}

// Byte p + Shift of two registers (this block's and the next one's) at byte p: each 16-byte lane is
// joined with the lane after it (`lanesOn`, the two registers moved on by one lane) and shifted.
// Cheaper than a permute across both registers: one shift within lanes, and the move by a lane is
// shared by every shift of the block.
template <int Shift>
OPTSWITCH_AVX512 inline __m512i ShiftedBy(__m512i block, __m512i lanesOn)
{
    return _mm512_alignr_epi8(lanesOn, block, Shift);
}

template <bool ShortKeys>
OPTSWITCH_AVX512 std::size_t FindAvx512Filtered(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    static_assert(KeyStartBytes::PrefixPlaces == 3);
    if (size < 128)
        return FindFrom(data, 0, size, starts, offsets, 0, true, false);
    const std::uint8_t* const classTable = starts.Classes().data();
    const __m512i table[4] = {_mm512_loadu_si512(classTable), _mm512_loadu_si512(classTable + 64), _mm512_loadu_si512(classTable + 128),
        _mm512_loadu_si512(classTable + 192)};
    const __m512i cr = _mm512_set1_epi8('\r'), lf = _mm512_set1_epi8('\n');
    const __m512i prefix1 = _mm512_set1_epi8(1), prefix2 = _mm512_set1_epi8(2), prefix3 = _mm512_set1_epi8(4);
    const __m512i keyStart = _mm512_set1_epi8(0x08), closer = _mm512_set1_epi8(0x10), stop = _mm512_set1_epi8(0x20);
    const __m512i lowTwoBits = _mm512_set1_epi8(0x03), lowFiveBits = _mm512_set1_epi8(0x1F), fifteen = _mm512_set1_epi8(15);
    const std::uint64_t endsAt1 = (starts.EndsAt() & 1) != 0 ? ~0ULL : 0;
    const std::uint64_t endsAt2 = (starts.EndsAt() & 2) != 0 ? ~0ULL : 0;
    const std::uint64_t endsAt3 = (starts.EndsAt() & 4) != 0 ? ~0ULL : 0;
    std::size_t found = 0;
    std::uint64_t breakBefore = 1; // data[0] starts a line
    __m512i classes = ExactClassesOf(data, table);
    std::size_t i = 0;
    // The next block is read too: the next bytes of a line that starts in this one, and as many as
    // the bytewise rule needs to apply its filters.
    for (; i + 128 <= size; i += 64) {
        const __m512i block = _mm512_loadu_si512(data + i);
        const __m512i nextClasses = ExactClassesOf(data + i + 64, table);
        const std::uint64_t breaks = _mm512_cmpeq_epi8_mask(block, cr) | _mm512_cmpeq_epi8_mask(block, lf);
        const std::uint64_t lineStarts = ((breaks << 1) | breakBefore) & ~breaks;
        // (the zero-masking form with every lane kept: the plain one trips a false warning in GCC 12)
        const __m512i lanesOn = _mm512_maskz_alignr_epi32(0xFFFF, nextClasses, classes, 4);
        const __m512i at1 = ShiftedBy<1>(classes, lanesOn);
        const __m512i at2 = ShiftedBy<2>(classes, lanesOn);
        const __m512i at3 = ShiftedBy<3>(classes, lanesOn);
        std::uint64_t marks;
        if constexpr (ShortKeys) {
            // byte j of each line: a key's byte there, or its end where a key is that short
            const std::uint64_t end1 = _mm512_test_epi8_mask(at1, stop) & endsAt1;
            const std::uint64_t end2 = end1 | (_mm512_test_epi8_mask(at2, stop) & endsAt2);
            const std::uint64_t end3 = end2 | (_mm512_test_epi8_mask(at3, stop) & endsAt3);
            marks = _mm512_test_epi8_mask(classes, keyStart) & (end1 | _mm512_test_epi8_mask(at1, prefix1))
                & (end2 | _mm512_test_epi8_mask(at2, prefix2)) & (end3 | _mm512_test_epi8_mask(at3, prefix3));
            marks |= _mm512_test_epi8_mask(classes, closer);
        } else {
            // The bits the test needs gathered into one byte with bitwise selects (which leave the
            // port of the mask tests free): bit 0 from the line's second byte, bit 1 from its third,
            // bit 2 from its fourth, the rest from its first. A line is marked when bits 0 to 3 are
            // all set (each byte may be a key's) or bit 4 is (its first byte wants a closer look):
            // that is, when its low five bits are 15 or more.
            constexpr int Select = 0xE4; // each bit from the first operand where the third has it, else from the second
            const __m512i merged = _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(at1, at2, prefix1, Select),
                _mm512_ternarylogic_epi32(at3, classes, prefix3, Select), lowTwoBits, Select);
            marks = _mm512_cmp_epu8_mask(_mm512_and_si512(merged, lowFiveBits), fifteen, _MM_CMPINT_NLT);
        }
        marks &= lineStarts;
        // In line: most blocks of a file that is mostly option lines have a mark, and the call
        // cost more than what it spared the loop.
        if (marks != 0)
            found = CollectInline<std::uint64_t, true>(data, size, i, marks, std::uint64_t {0}, starts, offsets, found);
        breakBefore = breaks >> 63;
        classes = nextClasses;
    }
    return FindFrom(data, i, size, starts, offsets, found, breakBefore != 0, data[i - 1] == '\r');
}

// Only for readers that leave lone breaks out, as every reader of option lines does; the others
// are served by the AVX2 finders.
std::size_t FindAvx512(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    if (!starts.UsesWordFilter() || !starts.LeavesOutLoneBreaks())
        return FindAvx2(data, size, starts, offsets);
    return starts.EndsAt() != 0 ? FindAvx512Filtered<true>(data, size, starts, offsets)
                                : FindAvx512Filtered<false>(data, size, starts, offsets);
}

#undef OPTSWITCH_AVX512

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
constexpr line_starts::Finder FindAvx512 = nullptr;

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

Finder Avx512()
{
    return vector_choice::IfCpuHasAvx512Vbmi<Finder>(FindAvx512);
}

} // namespace line_starts

std::size_t FindLinesToLookAt(const char* data, std::size_t size, const KeyStartBytes& starts, std::uint32_t* offsets)
{
    static const line_starts::Finder best = vector_choice::Fastest(line_starts::Avx512(), line_starts::Avx2(), line_starts::Sse2(), line_starts::Bytewise);
    return best(data, size, starts, offsets);
}

} // namespace optswitch
