/*
 * Finds the offset of every CR and LF byte in a buffer, and lets LineReader read its file in
 * fixed-size chunks. On x86 built with GCC-style compilers, FindLineBreaks checks the processor
 * once and picks a 32-byte AVX2 scan or a 16-byte SSE2 scan. Each vector scan hands the bytes
 * after its last whole block to the bytewise loop. Elsewhere the bytewise loop scans everything.
 */
#include "platform/line_reader.h"

#include "platform/errors.h"
#include "platform/file_system.h"

#include <cerrno>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OPTSWITCH_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace optswitch {

namespace {

// Appends breaks after the `found` already stored and returns the new count. For example, "a\r\nb"
// from 0 gives offsets 1 and 2, and a count of 2.
std::size_t FindLineBreaksBytewise(const char* data, std::size_t from, std::size_t size, std::uint32_t* offsets, std::size_t found)
{
    for (std::size_t i = from; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            offsets[found++] = static_cast<std::uint32_t>(i);
    return found;
}

#ifdef OPTSWITCH_X86_VECTORS

__attribute__((target("avx2"))) std::size_t FindLineBreaksAvx2(const char* data, std::size_t size, std::uint32_t* offsets)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t found = 0;
    std::size_t i = 0;
    // Requiring i + 32 <= size keeps every unaligned load inside the buffer.
    for (; i + 32 <= size; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(block, cr), _mm256_cmpeq_epi8(block, lf))));
        // Bit k of the mask is set when byte i+k is CR or LF. ctz takes the lowest set bit and
        // mask &= mask - 1 clears it, so offsets come out ascending. For example, mask 0b1010 at
        // i=32 stores 33, then 35.
        while (mask != 0) {
            offsets[found++] = static_cast<std::uint32_t>(i + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
    return FindLineBreaksBytewise(data, i, size, offsets, found);
}

std::size_t FindLineBreaksSse2(const char* data, std::size_t size, std::uint32_t* offsets)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t found = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
        while (mask != 0) {
            offsets[found++] = static_cast<std::uint32_t>(i + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
    return FindLineBreaksBytewise(data, i, size, offsets, found);
}

#endif

} // namespace

// `offsets` needs room for one entry per byte, because a buffer of only breaks fills it. Offsets
// are 32-bit, so `size` must fit in that range.
std::size_t FindLineBreaks(const char* data, std::size_t size, std::uint32_t* offsets)
{
#ifdef OPTSWITCH_X86_VECTORS
    // Because the value is static, the processor check runs only on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? FindLineBreaksAvx2(data, size, offsets) : FindLineBreaksSse2(data, size, offsets);
#else
    return FindLineBreaksBytewise(data, 0, size, offsets, 0);
#endif
}

// make_unique_for_overwrite leaves both arrays uninitialized, so nothing is zeroed. breaks_ has
// BufferSize entries to match the buffer.
LineReader::LineReader(const std::string& path)
    : path_(path)
    , buffer_(std::make_unique_for_overwrite<char[]>(BufferSize))
    , breaks_(std::make_unique_for_overwrite<std::uint32_t[]>(BufferSize))
{
    std::string reason;
    file_ = files::OpenForReading(path, reason);
    // A failed open throws, so a constructed reader holds an open file.
    if (!file_)
        ThrowOpenError(path, reason);
}

LineReader::~LineReader()
{
    if (file_)
        std::fclose(file_);
}

std::size_t LineReader::ReadChunk()
{
    // Returns 0 at end of file. A short read is returned as it is.
    const std::size_t count = std::fread(buffer_.get(), 1, BufferSize, file_);
    if (count == 0 && std::ferror(file_))
        ThrowReadError(path_, errno != 0 ? errno : EIO);
    return count;
}

} // namespace optswitch
