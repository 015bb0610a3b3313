#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    void ForEachLine(OnLine&& onLine);

private:
    std::size_t ReadChunk();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::string carry_; // the start of a line that runs past the end of the buffer
};

template <class OnLine>
void LineReader::ForEachLine(OnLine&& onLine)
{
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
            const char* lf = static_cast<const char*>(std::memchr(cursor, '\n', end - cursor));
            const char* stop = lf ? lf : end;
            const char* cr = static_cast<const char*>(std::memchr(cursor, '\r', stop - cursor));
            const char* lineBreak = cr ? cr : lf;
            if (!lineBreak) {
                carry_.append(cursor, end - cursor);
                break;
            }
            const std::string_view piece(cursor, lineBreak - cursor);
            if (carry_.empty()) {
                onLine(piece);
            } else {
                carry_.append(piece);
                onLine(std::string_view(carry_));
                carry_.clear();
            }
            cursor = lineBreak + 1;
            if (*lineBreak == '\r') {
                if (cursor == end)
                    afterCR = true;
                else if (*cursor == '\n')
                    ++cursor;
            }
        }
    }
    if (!carry_.empty()) {
        onLine(std::string_view(carry_));
        carry_.clear();
    }
}

} // namespace optswitch
