// SPDX-License-Identifier: MIT
#include "core/lines/line_reader.h"

#include "core/errors.h"
#include "core/system/file_system.h"

#include <cerrno>

namespace optswitch {

namespace {

// The buffers of the last reader of ordinary size on this thread, kept for the next: a command
// over ten thousand profiles reads them one after another, and would otherwise ask for fresh
// memory, and have the system hand it its pages, for each.
struct SpareBuffers {
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<std::uint32_t[]> breaks;
};
thread_local SpareBuffers spare;

} // namespace

LineReader::LineReader(const std::string& path, files::System& system)
    : path_(path)
{
    std::string reason;
    unsigned long long size = 0;
    file_ = system.OpenForReading(path, reason, &size);
    if (!file_)
        ThrowOpenError(path, reason);
    MakeBuffers(size);
}

LineReader::LineReader(std::FILE* file, unsigned long long size, const std::string& path)
    : path_(path)
    , file_(file)
{
    MakeBuffers(size);
}

LineReader::LineReader(int descriptor, unsigned long long size, const std::string& path)
    : path_(path)
    , descriptor_(descriptor)
{
    MakeBuffers(size);
}

void LineReader::MakeBuffers(unsigned long long size)
{
    if (file_)
        descriptor_ = files::DescriptorToRead(file_);
    sizeAtOpen_ = size;
    if (size >= LargeFile)
        bulkChunk_ = LargeChunk;
    if (bulkChunk_ == BufferSize && spare.bytes) {
        buffer_ = std::move(spare.bytes);
        breaks_ = std::move(spare.breaks);
        return;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(bulkChunk_);
    breaks_ = std::make_unique_for_overwrite<std::uint32_t[]>(bulkChunk_);
}

LineReader::~LineReader()
{
    if (file_)
        std::fclose(file_);
    else if (descriptor_ >= 0)
        files::CloseDescriptor(descriptor_);
    if (bulkChunk_ == BufferSize && buffer_ && !spare.bytes) {
        spare.bytes = std::move(buffer_);
        spare.breaks = std::move(breaks_);
    }
}

std::size_t LineReader::ReadFull(char* into, std::size_t size)
{
    if (descriptor_ < 0) {
        const std::size_t count = std::fread(into, 1, size, file_);
        if (count == 0 && std::ferror(file_))
            ThrowReadError(path_, errno != 0 ? errno : EIO);
        ended_ = std::feof(file_) != 0;
        return count;
    }
    std::size_t count = 0;
    while (count < size && !ended_) {
        const long long got = files::ReadSome(descriptor_, into + count, size - count);
        if (got < 0)
            ThrowReadError(path_, errno);
        count += static_cast<std::size_t>(got);
        offset_ += static_cast<unsigned long long>(got);
        // A read that comes back short where the file ended when it was opened has met the end: a
        // read more would only say so. A file that grew or shrank since is read on to its end.
        ended_ = got == 0 || (count < size && offset_ == sizeAtOpen_);
    }
    return count;
}

std::size_t LineReader::ReadChunk(std::size_t size)
{
    if (ended_)
        return 0; // the end was met by the last read: no need to ask the system again
    const std::size_t count = ReadFull(buffer_.get(), size);
    chunkStart_ += chunkCount_;
    chunkCount_ = count;
    if (atStart_) {
        atStart_ = false;
        const std::string_view start(buffer_.get(), count < 2 ? count : 2);
        if (start == "\xFF\xFE" || start == "\xFE\xFF")
            ThrowOpenError(path_, "The file is UTF-16 text (Notepad's \"Unicode\"); save it as UTF-8 or ANSI");
    }
    return count;
}

void LineReader::Rewind(Position& resume)
{
    if (descriptor_ >= 0) {
        resume.offset = files::SeekTo(descriptor_, 0, SEEK_CUR);
        if (resume.offset < 0 || files::SeekTo(descriptor_, 0, SEEK_SET) != 0)
            ThrowReadError(path_, errno != 0 ? errno : EIO);
        return;
    }
    if (std::fgetpos(file_, &resume.stream) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        ThrowReadError(path_, errno != 0 ? errno : EIO);
}

std::size_t LineReader::ReadAside(char* into, std::size_t size)
{
    if (descriptor_ < 0) {
        const std::size_t count = std::fread(into, 1, size, file_);
        if (count == 0)
            ThrowReadError(path_, std::ferror(file_) && errno != 0 ? errno : EIO); // shorter than when it was read
        return count;
    }
    const long long got = files::ReadSome(descriptor_, into, size);
    if (got <= 0)
        ThrowReadError(path_, got < 0 ? errno : EIO); // shorter than when it was read
    return static_cast<std::size_t>(got);
}

void LineReader::Resume(const Position& resume)
{
    if (descriptor_ >= 0 ? files::SeekTo(descriptor_, resume.offset, SEEK_SET) != resume.offset : std::fsetpos(file_, &resume.stream) != 0)
        ThrowReadError(path_, errno != 0 ? errno : EIO);
}

} // namespace optswitch
