#pragma once

#include "platform/errors.h"

#include <memory>
#include <string>
#include <string_view>

class QSaveFile;

namespace optswitch {

// Raised when the file's folder cannot take the temporary file of an atomic replacement while
// the file itself is writable: the caller may then write the file in place instead.
class NoRoomForTemporary : public Error {
public:
    using Error::Error;
};

// Writes the new content of a file. Atomic mode writes a temporary file beside the real one
// (through a symlink to its target, so the link stays a link), keeps the file's permission bits,
// syncs the data to disk and renames it over the old file only in Commit: until then, and after
// any failure, the old file is untouched and no temporary file is left behind. In-place mode
// truncates and rewrites the file itself, for folders that cannot take a temporary file.
class FileReplacement {
public:
    enum class Mode { Atomic, InPlace };

    // Throws the create error ("Cannot create file ...") when the file cannot be replaced, a
    // read-only file included; in Atomic mode NoRoomForTemporary as described above.
    FileReplacement(const std::string& path, Mode mode);
    ~FileReplacement(); // discards everything unless Commit succeeded
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view bytes)
    {
        if (pending_.size() + bytes.size() > FlushThreshold)
            FlushPending();
        pending_.append(bytes);
        if (pending_.size() > FlushThreshold)
            FlushPending();
    }
    void WriteLine(std::string_view line)
    {
        Write(line);
        Write("\r\n");
    }

    // Writes out what is buffered, syncs it to disk and puts the new file in place.
    // Throws "Stream write error" when writing or syncing fails, the create error when the
    // new file cannot be put in place.
    void Commit();

private:
    static constexpr std::size_t FlushThreshold = 64 * 1024;
    void FlushPending();

    std::string path_;
    std::unique_ptr<QSaveFile> file_;
    std::string pending_;
};

} // namespace optswitch
