// SPDX-License-Identifier: MIT
#include "core/lines/line_reader.h"

#include "core/errors.h"

#include <cerrno>

namespace optswitch {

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

void LineReader::MakeBuffers(unsigned long long size)
{
    if (size >= LargeFile)
        bulkChunk_ = LargeChunk;
    buffer_ = std::make_unique_for_overwrite<char[]>(bulkChunk_);
    breaks_ = std::make_unique_for_overwrite<std::uint32_t[]>(bulkChunk_);
}

LineReader::~LineReader()
{
    if (file_)
        std::fclose(file_);
}

std::size_t LineReader::ReadChunk(std::size_t size)
{
    if (std::feof(file_))
        return 0; // the end was met by the last read: no need to ask the system again
    const std::size_t count = std::fread(buffer_.get(), 1, size, file_);
    if (count == 0 && std::ferror(file_))
        ThrowReadError(path_, errno != 0 ? errno : EIO);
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

void LineReader::Rewind(std::fpos_t& resume)
{
    if (std::fgetpos(file_, &resume) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        ThrowReadError(path_, errno != 0 ? errno : EIO);
}

std::size_t LineReader::ReadAside(char* into, std::size_t size)
{
    const std::size_t count = std::fread(into, 1, size, file_);
    if (count == 0)
        ThrowReadError(path_, std::ferror(file_) && errno != 0 ? errno : EIO); // shorter than when it was read
    return count;
}

void LineReader::Resume(const std::fpos_t& resume)
{
    if (std::fsetpos(file_, &resume) != 0)
        ThrowReadError(path_, errno != 0 ? errno : EIO);
}

} // namespace optswitch
