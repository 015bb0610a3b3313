// SPDX-License-Identifier: MIT
#pragma once

#include "core/save/content_digest.h"
#include "core/save_observer.h"
#include "core/system/folder_anchor.h"
#include "core/system/system.h"

#include <memory>
#include <string>

namespace optswitch {

// The rollback journal of an in-place save: before the first byte of a file is overwritten, a
// whole copy of its old content is made durable in a journal file; it is removed only once the
// new content is synced. A journal that is still there means that a save was cut off (killed,
// power lost) while the file may be half written: the next open puts the old content back.
//
// Side files (a journal, and the new content waiting to be copied in) lie in the user's state
// folder, named after the file's number on its disk (inode, file index): "NUMBER.optswitch-journal",
// so that every name of the file (hard links, any spelling of the path, symlinked folders) finds
// them, whatever device number the disk has today. A copy of the journal lies beside the name the
// save was made through, ".NAME.optswitch-journal", so that an open through that name finds it
// whatever the home folder of the user who opens it. The journal records the full path the save
// was made through; one found by number is rolled back only when that path still leads to the
// file or is the path opened, so a file that got the number of a deleted one, or a file of the
// same number on another disk, is never rolled back to that one's content.
//
// A journal cannot lie. Its layout: the line "optswitch rollback journal 5", the path and a NUL
// byte, the full path of its other copy (empty when it has none) and a NUL byte (a recovery
// through one copy removes the other wherever it lies, in the state folder of another HOME or
// XDG_STATE_HOME too), the line "new LENGTH CHECKSUM" (the new content's, 16 hexadecimal digits
// each), the line "changed COUNT" and COUNT lines "START LENGTH" (where the old and the new content differ, up to
// the shorter one's length), the old content, and last the line "old LENGTH CHECKSUM" after a line
// break of its own (the old content's). It is applied only when
//  - it belongs to the user running this program, who also owns the file (or is the superuser),
//    no one else may write it, it has no other name, and its folder is that user's or the
//    superuser's and no one else may replace files in it (a folder with the sticky bit passes);
//  - it is whole: its old content has the recorded length and checksum;
//  - the file is a torn product of its save: neither the old nor the new content (those only drop
//    the journal), as long as one of the two, and holding every byte that the two share (a later
//    edit by another program changes bytes that the save never wrote).
// Otherwise it is left alone, and said so: where it is, what it is and that removing it lets the
// file be saved again. A save refuses the file until then; a reader reads the file as it is.

// The name prefix of the side files of the file `target` (its symlinks followed), beside it or in
// the state folder (the file must exist for that); the journal is the prefix followed by "journal", the temporary files by six
// random characters.
std::string SideFilePrefix(files::System& system, const std::string& target, bool besideFile, bool createStateFolder = true);
std::string JournalOf(std::string prefix);

// Copies the old content of `target` into a new journal for the side files at `prefix`, with the
// new content's digest, and makes it durable; for a journal in the state folder, a copy beside the
// file's name too (unless that folder takes no new file), so that an open through that name finds
// one whatever the user's home folder. Throws the create or write error, having removed what it
// wrote; an existing journal of the same name is never replaced.
// `newContentFile` holds the new content (empty: not known, all of it counts as changed).
void WriteJournal(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath,
    const ContentDigest& newContent, const std::string& newContentFile);
// Removes the journal at `prefix` and its copy beside `target`'s name (or, for one beside the
// name, its copy in the state folder) once the new content is durable. `ownSave`: called by the
// save that wrote them, which knows that its copy lies beside `target`.
void RemoveJournal(files::System& system, const std::string& prefix, const std::string& target, bool ownSave);
// Puts the old content from the journal back into `target`, syncs it and removes the journal.
// Throws the write error; the journal then stays for the next attempt.
void RollBack(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath);

// Whether a save of the file at `path` was cut off and left a journal.
bool HasInterruptedSave(const std::string& path, files::System& system = files::System::Native());
// For a reader that opened the file at `path` itself (not through a symlink, see
// System::OpenFileItself) and so knows its identity without another look: whether a journal lies
// beside the name or in the state folder under that identity. When one does, RecoverBeforeReading
// tells what it is and what to do with it.
bool JournalNear(files::System& system, const std::string& path, const FileIdentity& identity);
// The journals in the state folder, for a reader of many files in one run: the folder is listed
// once and watched from before the listing on, instead of looked into once for each file. A
// journal that appears there after the listing is told by Settle() at the end of the run, for the
// caller to read the files it was made for again, the way one file is read (RecoverBeforeReading
// waits for the save that is writing it): every journal a look before each file's read would
// have seen is seen, and one that came and went during a read as well. Where the folder cannot
// be watched (Windows, no such folder yet), Near() looks for each file's as JournalNear does.
class StateJournals {
public:
    explicit StateJournals(files::System& system);
    ~StateJournals();
    StateJournals(const StateJournals&) = delete;
    StateJournals& operator=(const StateJournals&) = delete;

    // As JournalNear: whether a journal lies beside `path` or in the state folder under `identity`;
    // the look beside the name goes from `anchor` where the name is under it.
    bool Near(const std::string& path, const FileIdentity& identity, const files::FolderAnchor* anchor = nullptr);
    // At the end of the run: takes in the journals that appeared since the listing. False when the
    // watch may have missed some: every file read must then be read again.
    bool Settle();
    // After Settle(): whether a journal for `identity` appeared in the state folder since the listing.
    bool AppearedFor(const FileIdentity& identity) const;

private:
    struct Listing;
    files::System& system_;
    std::unique_ptr<Listing> listing_;
};

// For a caller that holds the file's save lock: rolls the file at `path` back to its whole old
// content when a cut-off save left a journal, and tells the observer. Returns whether it did.
// A journal in the state folder made for another file is left alone, and that is said too. A
// journal that is left alone for any other reason (see above) throws an Error that says so when
// the caller is to write the file, and is a notice for a reader.
bool RecoverInterruptedSave(const std::string& path, SaveObserver& observer, files::System& system = files::System::Native(),
    bool forWriting = true);
// The same for a reader: takes the file's save lock first, only when there is a journal.
void RecoverBeforeReading(const std::string& path, SaveObserver& observer, files::System& system = files::System::Native());

} // namespace optswitch
