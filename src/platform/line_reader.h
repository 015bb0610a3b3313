#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace optswitch {

// Reads a text file line by line through one small reused buffer, so memory stays the same
// whatever the file's size. A line ends at CR, at LF, or at CR LF taken as one break; a break at
// the very end of the file adds no empty line. Every other byte, NUL included, belongs to a line.
class LineReader {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    // Opens the file; throws the open error ("Cannot open file ...") when it cannot be read.
    explicit LineReader(const std::string& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Calls onLine(std::string_view) for every line in file order; the view is valid only
    // during the call. Throws "Stream read error" when reading fails part-way.
    template <class OnLine>
    void ForEachLine(OnLine&& onLine)
    {
        ForEachLine(onLine, [] {});
    }

    // The same, calling onChunkDone() after the last line that lies in the buffer and before the
    // buffer is filled again: the moment to use views into it for the last time.
    template <class OnLine, class OnChunkDone>
    void ForEachLine(OnLine&& onLine, OnChunkDone&& onChunkDone);

private:
    std::size_t ReadChunk();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::string carry_; // the start of a line that runs past the end of the buffer
};

// The first CR or LF in [from, end), or end. Lines are short and files long, so the scan looks at
// sixteen bytes at a time where the processor allows.
inline const char* FindLineBreak(const char* from, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - from >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (found != 0)
            return from + __builtin_ctz(static_cast<unsigned>(found));
        from += 16;
    }
#endif
    while (from < end && *from != '\r' && *from != '\n')
        ++from;
    return from;
}

template <class OnLine, class OnChunkDone>
void LineReader::ForEachLine(OnLine&& onLine, OnChunkDone&& onChunkDone)
{
    // onLine(line) or onLine(line, raw): raw is the line followed by its break exactly as the file
    // holds it, when both lie in the buffer; it is shorter (no break, or a CR whose LF may follow
    // in the next chunk) or empty otherwise.
    const auto deliver = [&](std::string_view line, std::string_view raw) {
        if constexpr (std::is_invocable_v<OnLine, std::string_view, std::string_view>)
            onLine(line, raw);
        else
            onLine(line);
    };
    bool afterCR = false; // the previous chunk ended in CR: a leading LF belongs to that break
    for (;;) {
        const std::size_t count = ReadChunk();
        if (count == 0)
            break;
        const char* cursor = buffer_.data();
        const char* const end = cursor + count;
        if (afterCR && *cursor == '\n')
            ++cursor;
        afterCR = false;
        while (cursor < end) {
            const char* lineBreak = FindLineBreak(cursor, end);
            if (lineBreak == end) {
                carry_.append(cursor, end - cursor);
                break;
            }
            const char* next = lineBreak + 1;
            if (*lineBreak == '\r') {
                if (next == end)
                    afterCR = true;
                else if (*next == '\n')
                    ++next;
            }
            if (carry_.empty()) {
                deliver(std::string_view(cursor, lineBreak - cursor), std::string_view(cursor, next - cursor));
            } else {
                carry_.append(cursor, lineBreak - cursor);
                deliver(std::string_view(carry_), std::string_view());
                carry_.clear();
            }
            cursor = next;
        }
        onChunkDone();
    }
    if (!carry_.empty()) {
        deliver(std::string_view(carry_), std::string_view());
        carry_.clear();
    }
}

} // namespace optswitch
