#include "platform/line_reader.h"

#include "platform/errors.h"

#include <cerrno>

#include <sys/stat.h>

namespace optswitch {

LineReader::LineReader(const std::string& path)
    : path_(path)
    , buffer_(std::make_unique_for_overwrite<char[]>(BufferSize))
    , breaks_(std::make_unique_for_overwrite<std::uint32_t[]>(BufferSize))
{
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        ThrowOpenError(path, errno);
    // fopen accepts a folder on some systems; a folder is never a text file.
    struct stat info {};
    if (::fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        ThrowOpenError(path, EISDIR);
    }
    // Our own buffer is the only one: the C library's would copy every byte once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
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
