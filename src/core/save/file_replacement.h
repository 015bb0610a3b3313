// SPDX-License-Identifier: MIT
#pragma once

#include "core/save/content_digest.h"
#include "core/system/deferred_signals.h"
#include "core/errors.h"
#include "core/system/system.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace optswitch {

// Writes the new content of a file, in one of two modes that it chooses itself.
//
// Atomic: the new content goes to a temporary file beside the real one (beside a symlink's final
// target, so the link stays a link), with the old file's permission bits, owner and group where
// the process may give them; it is synced and renamed over the old file only in Commit, and the
// folder is synced after. Until then, and after any failure, the old file is untouched and the
// temporary file is removed.
//
// In place, when a rename would do harm or cannot be done though the file itself is writable: the
// file has more than one name (hard links), which a rename would cut off from the new content, or
// its folder takes no new files. The file keeps its inode, and with it every name. The new content
// streams into a side file (in the user's state folder, else beside the file); Commit then writes
// a rollback journal of the old content (see rollback_journal.h), reserves the room, copies the
// new content over the old, cuts the file to its length, syncs it and only then drops the journal.
// A failure on the way puts the old content back at once; a process killed on the way leaves the
// journal, and the next open of the file puts the old content back.
//
// An interrupt or termination request during the save is held back: before Commit the save stops
// and is undone, during Commit it finishes; then the process ends as asked.
// Paths are byte strings handed to the system as they are.
class FileReplacement {
public:
    enum class Mode { Atomic,
        InPlace };

    // Throws the create error ("Cannot create file ...") when the file cannot be replaced, a
    // read-only file included.
    explicit FileReplacement(const std::string& path, files::System& system = files::System::Native());
    ~FileReplacement(); // discards everything unless Commit succeeded
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    Mode ChosenMode() const { return inPlace_ ? Mode::InPlace : Mode::Atomic; }

    void Write(std::string_view bytes)
    {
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

    // Asked whether the file under `path` is still the one the new content was made from. `path`
    // is the file's own, or after a swap of names the temporary name, where the file the swap took
    // out of its place then lies (its status change time moved with the swap).
    using StillAsRead = std::function<bool(const std::string& path)>;

    // Writes out what is buffered, syncs it to disk and puts the new content in place.
    // Throws "Stream write error" when writing or syncing fails (in place: the old content is
    // back), the create error when the new file cannot be put in place. `unchanged`, when given,
    // is asked immediately before the rename or the first overwrite, and after a swap, whether the
    // file is still the one the new content was made from; when it is not, everything is
    // discarded, the file is left as it is (as the other program left it), and Commit returns false.
    bool Commit(const StillAsRead& unchanged = {});

private:
    static constexpr std::size_t FlushThreshold = std::size_t {64} * 1024;
    static constexpr std::uint64_t WriteBackStep = std::uint64_t {4} * 1024 * 1024; // how much is handed to the disk at a time
    void Prepare();                                                                 // the constructor's work: the mode chosen, the temporary or side file made
    void FlushPending();
    void WriteThrough(std::string_view bytes);
    void Written(std::size_t count); // counts written bytes and starts their way to the disk
    bool CommitInPlace(const StillAsRead& unchanged);
    bool PutNewFileInPlace(const StillAsRead& unchanged, const FileIdentity& mine); // false when another program's file was under the name
    void SwapBack(const FileIdentity& mine);                                        // puts the other program's file back, or throws
    void Discard();
    [[noreturn]] void FailWrite(); // discards, then throws the write error with errno's reason

    files::System& system_;
    files::DeferredSignals deferred_; // first in, last out: a held-back signal ends the process after the clean-up
    std::string path_;                // the path as given, for messages
    std::string target_;              // the file that is replaced: the path with its symlinks followed
    bool inPlace_ = false;
    std::string sidePrefix_; // in place: the name prefix of the side files (journal, new content)
    std::string temporary_;  // the new content until Commit: the temporary file, or in place the side file
    int descriptor_ = -1;
    std::string pending_;
    std::uint64_t written_ = 0;          // bytes written to the file so far
    std::uint64_t writeBackStarted_ = 0; // of those, the bytes already on their way to the disk
    ContentDigest digest_;               // of the new content, for an in-place save's journal
};

} // namespace optswitch
