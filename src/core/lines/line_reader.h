#pragma once

#include "core/lines/line_breaks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <cstdint>
#include <memory>

namespace optswitch {

// Reads a text file line by line through one small reused buffer, so memory stays the same
// whatever the file's size. A line ends at CR, at LF, or at CR LF taken as one break; a break at
// the very end of the file adds no empty line. Every other byte, NUL included, belongs to a line.
class LineReader {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    // Opens the file; throws the open error ("Cannot open file ...") when it cannot be read. A file
    // in UTF-16 (it starts with a UTF-16 byte-order mark) has no lines of bytes to read or rewrite:
    // the first read throws the open error, saying that it is UTF-16.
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
    // Left uninitialised: only what a read fills is ever looked at, and a small file touches little.
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<std::uint32_t[]> breaks_; // the offsets of the CR and LF bytes in the buffer
    std::string carry_; // the start of a line that runs past the end of the buffer
    bool atStart_ = true; // no chunk read yet
};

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
        const char* const data = buffer_.get();
        const std::size_t breakCount = FindLineBreaks(data, count, breaks_.get());
        std::size_t cursor = 0;
        if (afterCR && data[0] == '\n')
            cursor = 1;
        afterCR = false;
        for (std::size_t k = 0; k < breakCount; ++k) {
            const std::size_t lineBreak = breaks_[k];
            if (lineBreak < cursor)
                continue; // the LF of a CR LF that was taken with its CR
            std::size_t next = lineBreak + 1;
            if (data[lineBreak] == '\r') {
                if (next == count)
                    afterCR = true;
                else if (data[next] == '\n')
                    ++next;
            }
            if (carry_.empty()) {
                deliver(std::string_view(data + cursor, lineBreak - cursor), std::string_view(data + cursor, next - cursor));
            } else {
                carry_.append(data + cursor, lineBreak - cursor);
                deliver(std::string_view(carry_), std::string_view());
                carry_.clear();
            }
            cursor = next;
        }
        carry_.append(data + cursor, count - cursor);
        onChunkDone();
    }
    if (!carry_.empty()) {
        deliver(std::string_view(carry_), std::string_view());
        carry_.clear();
    }
}

} // namespace optswitch
