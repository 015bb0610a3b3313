// SPDX-License-Identifier: MIT
#pragma once

#include "core/system/system.h"
#include "core/lines/line_breaks.h"
#include "core/lines/line_starts.h"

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
    static constexpr std::size_t BufferSize = std::size_t {64} * 1024;
    // A file of LargeFile bytes or more is read LargeChunk bytes at a time once a chunk showed that
    // its lines pass in blocks: a quarter of the calls to the system. Lines looked at one by one
    // are read in BufferSize pieces, whose line offsets stay in the processor's nearest caches.
    static constexpr std::size_t LargeFile = std::size_t {1024} * 1024;
    static constexpr std::size_t LargeChunk = std::size_t {256} * 1024;

    // Opens the file; throws the open error ("Cannot open file ...") when it cannot be read. A file
    // in UTF-16 (it starts with a UTF-16 byte-order mark) has no lines of bytes to read or rewrite:
    // the first read throws the open error, saying that it is UTF-16.
    explicit LineReader(const std::string& path, files::System& system = files::System::Native());
    // Reads the file already open as `file` (from its start; the reader closes it), with the size
    // it had at the open; `path` names it in errors.
    LineReader(std::FILE* file, unsigned long long size, const std::string& path);
    // The same for a file open as a bare descriptor, which the reader closes.
    LineReader(int descriptor, unsigned long long size, const std::string& path);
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

    // The same for a reader that only needs the lines that may hold an option key, and lines whose
    // break is not CR LF (unless `starts` leaves lone breaks out): every run of other lines reaches
    // onBlock(std::string_view) in one piece, their bytes and breaks exactly as the file holds them;
    // the rest reaches onLine as above. Lines are found in bulk by FindLinesToLookAt. With no `starts`, every line goes to onLine.
    // onLine may take the line's raw bytes and its break as ForEachLine gives them, with one
    // difference: the LF of a CR LF whose CR ends the buffer comes as a block of its own at the
    // start of the next, so the line's break reads "\r". Lines, breaks and blocks together are
    // every byte of the file, in order.
    template <class OnLine, class OnBlock, class OnChunkDone>
    void ForEachLineOrBlock(const KeyStartBytes* starts, OnLine&& onLine, OnBlock&& onBlock, OnChunkDone&& onChunkDone)
    {
        ForEachLineOrBlock(starts, onLine, onBlock, onChunkDone, [](std::string_view) { return false; });
    }

    // The same, for a reader whose memory must not grow with a line's length: once a line runs
    // LongLine bytes or more past the end of a buffer, onLongLine(start) is given its first bytes
    // (no break among them). When it returns true, the line goes on as blocks, those bytes first,
    // then the rest as the buffers bring it, its break included, and never reaches onLine; when it
    // returns false, the line is gathered whole and reaches onLine as any other.
    static constexpr std::size_t LongLine = std::size_t {64} * 1024;
    template <class OnLine, class OnBlock, class OnChunkDone, class OnLongLine>
    void ForEachLineOrBlock(
        const KeyStartBytes* starts, OnLine&& onLine, OnBlock&& onBlock, OnChunkDone&& onChunkDone, OnLongLine&& onLongLine);

    // Hands the first `size` bytes of the file to copy(std::string_view), in pieces, read again
    // through the same open file; the pass over the lines then goes on where it was.
    template <class Copy>
    void CopyStart(std::uint64_t size, Copy&& copy);

private:
    void MakeBuffers(unsigned long long size);
    std::size_t ReadChunk(std::size_t size = BufferSize);
    // Fills `into` with up to `size` bytes, fewer only at the end of the file.
    std::size_t ReadFull(char* into, std::size_t size);
    // Reads up to `size` bytes at the file's current position into `into`, outside the pass.
    std::size_t ReadAside(char* into, std::size_t size);
    // Where the pass is, to go back to after reading the start again.
    struct Position {
        std::fpos_t stream {};
        long long offset = 0;
    };
    void Rewind(Position& resume);
    void Resume(const Position& resume);
    // A chunk with a place to look at every DenseBytes bytes or more often is mostly such lines: the
    // next DenseChunks chunks are read line by line, which then costs less.
    static constexpr std::size_t DenseBytes = 48;
    static constexpr int DenseChunks = 15;
    static bool IsBreak(char c) { return c == '\r' || c == '\n'; }

    std::string path_;
    std::FILE* file_ = nullptr;
    // Where the stream has a descriptor of its own (not on Windows, whose descriptors may translate
    // line breaks), the reads go straight to it; the stream itself then only closes it.
    int descriptor_ = -1;
    unsigned long long sizeAtOpen_ = 0;  // the file's size when it was opened
    unsigned long long offset_ = 0;      // where the pass has read to, through the descriptor
    bool ended_ = false;                 // the end was met: no need to ask the system again
    std::size_t bulkChunk_ = BufferSize; // how much to read where lines pass in blocks
    // Left uninitialised: only what a read fills is ever looked at, and a small file touches little.
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<std::uint32_t[]> breaks_; // the offsets of the CR and LF bytes in the buffer
    std::string carry_;                       // the start of a line that runs past the end of the buffer
    bool atStart_ = true;                     // no chunk read yet
    std::uint64_t chunkStart_ = 0;            // where in the file the buffer's bytes begin
    std::size_t chunkCount_ = 0;              // how many bytes the buffer holds
};

template <class OnLine, class OnChunkDone>
void LineReader::ForEachLine(OnLine&& onLine, OnChunkDone&& onChunkDone)
{
    // onLine(line), onLine(line, raw) or onLine(line, raw, lineBreak): raw is the line followed by
    // its break exactly as the file holds it, when both lie in the buffer, else empty; lineBreak is
    // always the line's break as the file holds it ("\r\n", "\r", "\n", or "" for a last line
    // without one).
    const auto deliver = [&](std::string_view line, std::string_view raw, std::string_view lineBreak) {
        if constexpr (std::is_invocable_v<OnLine, std::string_view, std::string_view, std::string_view>)
            onLine(line, raw, lineBreak);
        else if constexpr (std::is_invocable_v<OnLine, std::string_view, std::string_view>)
            onLine(line, raw);
        else
            onLine(line);
    };
    // A CR that ends a buffer may be the first half of a CR LF: its line waits in carry_ until the
    // next buffer shows which break it is.
    bool pendingCR = false;
    for (;;) {
        const std::size_t count = ReadChunk();
        if (count == 0)
            break;
        const char* const data = buffer_.get();
        const std::size_t breakCount = FindLineBreaks(data, count, breaks_.get());
        std::size_t cursor = 0;
        if (pendingCR) {
            const bool lineFeed = data[0] == '\n';
            deliver(std::string_view(carry_), std::string_view(), lineFeed ? "\r\n" : "\r");
            carry_.clear();
            cursor = lineFeed ? 1 : 0;
            pendingCR = false;
        }
        for (std::size_t k = 0; k < breakCount; ++k) {
            const std::size_t lineBreak = breaks_[k];
            if (lineBreak < cursor)
                continue; // the LF of a CR LF that was taken with its CR
            std::size_t next = lineBreak + 1;
            if (data[lineBreak] == '\r') {
                if (next == count) {
                    carry_.append(data + cursor, lineBreak - cursor);
                    pendingCR = true;
                    cursor = next;
                    break;
                }
                if (data[next] == '\n')
                    ++next;
            }
            const std::string_view lineBreakBytes(data + lineBreak, next - lineBreak);
            if (carry_.empty()) {
                deliver(std::string_view(data + cursor, lineBreak - cursor), std::string_view(data + cursor, next - cursor),
                    lineBreakBytes);
            } else {
                carry_.append(data + cursor, lineBreak - cursor);
                deliver(std::string_view(carry_), std::string_view(), lineBreakBytes);
                carry_.clear();
            }
            cursor = next;
        }
        carry_.append(data + cursor, count - cursor);
        onChunkDone();
    }
    if (pendingCR || !carry_.empty()) {
        deliver(std::string_view(carry_), std::string_view(), pendingCR ? "\r" : "");
        carry_.clear();
    }
}

template <class OnLine, class OnBlock, class OnChunkDone, class OnLongLine>
void LineReader::ForEachLineOrBlock(
    const KeyStartBytes* starts, OnLine&& onLine, OnBlock&& onBlock, OnChunkDone&& onChunkDone, OnLongLine&& onLongLine)
{
    if (!starts) {
        ForEachLine(onLine, onChunkDone);
        return;
    }
    const auto deliver = [&](std::string_view line, std::string_view raw, std::string_view lineBreak) {
        if constexpr (std::is_invocable_v<OnLine, std::string_view, std::string_view, std::string_view>)
            onLine(line, raw, lineBreak);
        else if constexpr (std::is_invocable_v<OnLine, std::string_view, std::string_view>)
            onLine(line, raw);
        else
            onLine(line);
    };
    bool afterCR = false; // the previous chunk ended in CR: a leading LF belongs to that break
    int lookAtAll = 0;    // chunks left to read line by line
    bool sparse = false;  // the last chunk was mostly blocks: the next one may be large
    bool passing = false; // within a long line that goes on as blocks
    for (;;) {
        const std::size_t count = ReadChunk(sparse ? bulkChunk_ : BufferSize);
        sparse = false;
        if (count == 0)
            break;
        const char* const data = buffer_.get();
        // The end of the line at `end` (a break) and of its break, as far as the buffer shows it.
        const auto breakEnd = [&](std::size_t end) {
            std::size_t next = end + 1;
            if (data[end] == '\r') {
                if (next == count)
                    afterCR = true;
                else if (data[next] == '\n')
                    ++next;
            }
            return next;
        };
        std::size_t cursor = 0;
        if (afterCR && data[0] == '\n') {
            onBlock(std::string_view(data, 1)); // the LF of the CR LF that ended the last buffer
            cursor = 1;
        }
        afterCR = false;
        if (passing) { // the rest of a long line that goes on as blocks
            const std::size_t end = NextLineBreak(data, cursor, count);
            const std::size_t next = end == count ? count : breakEnd(end);
            onBlock(std::string_view(data + cursor, next - cursor));
            if (end == count) {
                onChunkDone();
                continue;
            }
            passing = false;
            cursor = next;
        } else if (!carry_.empty()) { // the rest of a line that began in an earlier chunk
            const std::size_t end = NextLineBreak(data, cursor, count);
            carry_.append(data + cursor, end - cursor);
            if (end == count) {
                if (carry_.size() >= LongLine && onLongLine(std::string_view(carry_))) {
                    onBlock(std::string_view(carry_));
                    passing = true;
                }
                onChunkDone(); // before the carried bytes go: a block may point into them
                if (passing)
                    carry_.clear();
                continue;
            }
            const std::size_t next = breakEnd(end);
            deliver(std::string_view(carry_), std::string_view(), std::string_view(data + end, next - end));
            carry_.clear();
            cursor = next;
        }
        if (lookAtAll > 0) { // most lines are to be looked at: every line on its own, found the cheaper way
            --lookAtAll;
            const std::size_t breakCount = FindLineBreaks(data + cursor, count - cursor, breaks_.get());
            std::size_t lineStart = cursor;
            for (std::size_t k = 0; k < breakCount; ++k) {
                const std::size_t lineBreak = cursor + breaks_[k];
                if (lineBreak < lineStart)
                    continue; // the LF of a CR LF that was taken with its CR
                const std::size_t next = breakEnd(lineBreak);
                deliver(std::string_view(data + lineStart, lineBreak - lineStart), std::string_view(data + lineStart, next - lineStart),
                    std::string_view(data + lineBreak, next - lineBreak));
                lineStart = next;
            }
            carry_.append(data + lineStart, count - lineStart);
            onChunkDone();
            continue;
        }
        const std::uint32_t* const places = breaks_.get();
        const std::size_t placeCount = FindLinesToLookAt(data + cursor, count - cursor, *starts, breaks_.get());
        if (placeCount * DenseBytes > count - cursor)
            lookAtAll = DenseChunks; // the next chunks likely alike: looked at again after them
        else
            sparse = true;
        std::size_t blockStart = cursor; // what lies before it is handed on
        for (std::size_t k = 0; k < placeCount; ++k) {
            const std::size_t at = cursor + places[k];
            if (at < blockStart)
                continue; // in a line handed on already
            std::size_t lineStart = at;
            std::size_t lineEnd = at;
            if (IsBreak(data[at])) { // a lone break: the line it ends goes on its own
                while (lineStart > blockStart && !IsBreak(data[lineStart - 1]))
                    --lineStart;
            } else { // a line that may hold a key
                lineEnd = NextLineBreak(data, at, count);
                if (lineEnd == count)
                    break; // it runs past the buffer: carried below
            }
            if (lineStart > blockStart)
                onBlock(std::string_view(data + blockStart, lineStart - blockStart));
            const std::size_t next = breakEnd(lineEnd);
            deliver(std::string_view(data + lineStart, lineEnd - lineStart), std::string_view(data + lineStart, next - lineStart),
                std::string_view(data + lineEnd, next - lineEnd));
            blockStart = next;
        }
        // Whole lines up to the last break in the buffer are one block; the rest is carried.
        std::size_t end = count;
        while (end > blockStart && !IsBreak(data[end - 1]))
            --end;
        if (end > blockStart)
            onBlock(std::string_view(data + blockStart, end - blockStart));
        if (end == count && end > blockStart && data[end - 1] == '\r')
            afterCR = true; // a block may end in the CR of a CR LF (where lone breaks are left out)
        carry_.append(data + end, count - end);
        onChunkDone();
    }
    if (!carry_.empty()) {
        deliver(std::string_view(carry_), std::string_view(), std::string_view());
        carry_.clear();
    }
}

template <class Copy>
void LineReader::CopyStart(std::uint64_t size, Copy&& copy)
{
    // Still in the first buffer, which holds those bytes as they were read: no read again.
    if (chunkStart_ == 0 && size <= chunkCount_) {
        copy(std::string_view(buffer_.get(), static_cast<std::size_t>(size)));
        return;
    }
    Position resume;
    Rewind(resume);
    const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(BufferSize);
    while (size > 0) {
        const std::size_t want = size < BufferSize ? static_cast<std::size_t>(size) : BufferSize;
        const std::size_t count = ReadAside(piece.get(), want);
        copy(std::string_view(piece.get(), count));
        size -= count;
    }
    Resume(resume);
}

} // namespace optswitch
