#include "core/lines/line_reader.h"

#include "core/system/errors.h"
#include "core/system/file_system.h"

#include <cerrno>


namespace optswitch {

LineReader::LineReader(const std::string& path)
    : path_(path)
    , buffer_(std::make_unique_for_overwrite<char[]>(BufferSize))
    , breaks_(std::make_unique_for_overwrite<std::uint32_t[]>(BufferSize))
{
    std::string reason;
    file_ = files::OpenForReading(path, reason);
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
    const std::size_t count = std::fread(buffer_.get(), 1, BufferSize, file_);
    if (count == 0 && std::ferror(file_))
        ThrowReadError(path_, errno != 0 ? errno : EIO);
    return count;
}

} // namespace optswitch
