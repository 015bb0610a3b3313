#pragma once

#include "core/system/errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace optswitch {

// Raised when an atomic replacement is not possible or not wanted but the file itself is writable:
// its folder cannot take a temporary file, or the file has more than one name (hard links), which
// a rename would cut off from the new content. The caller may then write the file in place.
class WriteInPlaceInstead : public Error {
public:
    using Error::Error;
};

// Writes the new content of a file. Atomic mode writes a temporary file beside the real one
// (beside a symlink's final target, so the link stays a link), gives it the old file's permission
// bits, syncs it to disk and renames it over the old file only in Commit: until then, and after
// any failure, the old file is untouched and the temporary file is removed. The replacement keeps
// the old file's owner and group where the process may give them. In-place mode holds all the
// content until Commit, then reserves the room for it in the file itself before overwriting a
// byte, so that running out of space leaves the old bytes; it keeps the file's inode, and with it
// every name the file has.
// Paths are byte strings handed to the system as they are, so any file name the system allows
// can be written.
class FileReplacement {
public:
    enum class Mode { Atomic, InPlace };

    // Throws the create error ("Cannot create file ...") when the file cannot be replaced, a
    // read-only file included; in Atomic mode WriteInPlaceInstead as described above.
    FileReplacement(const std::string& path, Mode mode);
    ~FileReplacement(); // discards everything unless Commit succeeded
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view bytes)
    {
        if (temporary_.empty()) {
            pending_.append(bytes); // in place: nothing is written before the room is reserved
            return;
        }
        if (bytes.size() >= FlushThreshold / 4) {
            FlushPending();
            WriteThrough(bytes); // large pieces go out without a copy
            return;
        }
        if (pending_.size() + bytes.size() > FlushThreshold)
            FlushPending();
        pending_.append(bytes);
    }
    void WriteLine(std::string_view line)
    {
        Write(line);
        Write("\r\n");
    }

    // Writes out what is buffered, syncs it to disk and puts the new file in place.
    // Throws "Stream write error" when writing or syncing fails (in place: when the room cannot be
    // reserved, before any byte changes), the create error when the new file cannot be put in place.
    void Commit();

private:
    static constexpr std::size_t FlushThreshold = 64 * 1024;
    static constexpr std::uint64_t WriteBackStep = 4 * 1024 * 1024; // how much is handed to the disk at a time
    void FlushPending();
    void WriteThrough(std::string_view bytes);
    void Written(std::size_t count); // counts written bytes and starts their way to the disk
    void Discard();
    [[noreturn]] void FailWrite(); // discards, then throws the write error with errno's reason

    std::string path_;      // the path as given, for messages
    std::string target_;    // the file that is replaced: the path with its symlinks followed
    std::string temporary_; // empty when writing in place
    int descriptor_ = -1;
    std::string pending_;
    std::uint64_t written_ = 0;          // bytes written to the file so far
    std::uint64_t writeBackStarted_ = 0; // of those, the bytes already on their way to the disk
};

} // namespace optswitch
