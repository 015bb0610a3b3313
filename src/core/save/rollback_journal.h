// SPDX-License-Identifier: MIT
#pragma once

#include "core/save_observer.h"
#include "core/system/system.h"

#include <string>

namespace optswitch {

// The rollback journal of an in-place save: before the first byte of a file is overwritten, a
// whole copy of its old content is made durable in a journal file; it is removed only once the
// new content is synced. A journal that is still there means that a save was cut off (killed,
// power lost) while the file may be half written: the next open puts the old content back.
//
// Side files (a journal, and the new content waiting to be copied in) lie in the user's state
// folder, named after the file's identity (device and file number): "DEVICE-NUMBER.optswitch-journal",
// so that every name of the file (hard links, any spelling of the path, symlinked folders) finds
// them. Only where no state folder can be made do they lie beside the file: ".NAME.optswitch-journal".
// The journal records the full path the save was made through; one found by identity is rolled
// back only when that path still leads to the file or is the path opened, so a file that got the
// number of a deleted one is never rolled back to that one's content.

// The name prefix of the side files of the file `target` (its symlinks followed), beside it or in
// the state folder (the file must exist for that); the journal is the prefix followed by "journal", the temporary files by six
// random characters.
std::string SideFilePrefix(files::System& system, const std::string& target, bool besideFile, bool createStateFolder = true);
std::string JournalOf(const std::string& prefix);

// Copies the old content of `target` into a new journal for the side files at `prefix` and makes
// it durable. Throws the create or write error.
void WriteJournal(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath);
// Removes the journal once the new content is durable.
void RemoveJournal(files::System& system, const std::string& prefix);
// Puts the old content from the journal back into `target`, syncs it and removes the journal.
// Throws the write error; the journal then stays for the next attempt.
void RollBack(files::System& system, const std::string& target, const std::string& prefix, const std::string& shownPath);

// Whether a save of the file at `path` was cut off and left a journal.
bool HasInterruptedSave(const std::string& path, files::System& system = files::System::Native());
// For a caller that holds the file's save lock: rolls the file at `path` back to its whole old
// content when a cut-off save left a journal, and tells the observer. Returns whether it did.
// A journal in the state folder made for another file is left alone, and that is said too.
bool RecoverInterruptedSave(const std::string& path, SaveObserver& observer, files::System& system = files::System::Native());
// The same for a reader: takes the file's save lock first, only when there is a journal.
void RecoverBeforeReading(const std::string& path, SaveObserver& observer, files::System& system = files::System::Native());

} // namespace optswitch
