// SPDX-License-Identifier: MIT
#pragma once

// The core's front door for the programs (the window, optswitch-cli, the benchmark): list the
// profiles, read a profile's states, set keys in a profile, preview a set. Each call that may
// meet another program's save takes a caller-owned SaveObserver for what happens meanwhile (a
// notice for the user, the waiting for another program's save). Every save goes through one
// transaction under the file's save lock; see core/save/save_transaction.h for its guarantees.
// The configuration is read with core/config.h and core/config_location.h.

#include "core/config.h"
#include "core/option_table.h"
#include "core/save_observer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// The profile names under the profile root (ProfileRoot), in a stable name order. A folder whose
// name no profile can have is left out, and the observer is told.
std::vector<std::string> ListProfiles(const Configuration& config, SaveObserver& observer = NoticesToStandardError());

// Throws the open error when the profile root is missing or is not a folder: what to say when
// ListProfiles finds no profile in a root that is not there.
void CheckProfileRootExists(const Configuration& config);

// ProfileRoot + name + "\" + name + ".PLR", in the form the system opens. A name must be one
// folder name: an empty one, one holding "/", "\" or a NUL byte, or "." or "..", is refused with an error, so
// no text typed or pasted as a name reaches a file outside the profile root.
std::string ProfileFilePath(const Configuration& config, const std::string& name);

// Which slots of the option table the read file had a line for, one entry per slot.
using SlotsWithLine = std::vector<bool>;

// Sets every slot whose key has a line in the profile file: on when the last such line's value
// is "1", off otherwise. Slots without a line keep their state; the result tells them apart, so
// that a view can show that the file says nothing for them. On any failure no state changes.
// An interrupted save of the file is put back first (waiting for the lock when another program
// is saving it).
SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, OptionStates& states,
    SaveObserver& observer = NoticesToStandardError());
SlotsWithLine ApplyProfile(const Configuration& config, const std::string& name, OptionStates& states,
    SaveObserver& observer = NoticesToStandardError());
// The same with the table's keys made ready once (core/key_index.h), for a caller that reads many
// profiles of one table.
class KeyIndex;
SlotsWithLine ApplyProfileFile(const std::string& path, const OptionTable& table, const KeyIndex& keys, OptionStates& states,
    SaveObserver& observer = NoticesToStandardError());

// Reads many profile files of one table in one run, each through Apply (as ApplyProfileFile, but
// without the list of the slots that have a line, which a run over many profiles does not show), with
// the journals of interrupted saves in the user's state folder listed once for the run rather than
// looked for once per file, and the names under `root` (the profile root, when given) looked up
// from the root folder as it was opened at the start of the run. A journal that appears there during the run is found at its end:
// ToReadAgain() names the files read meanwhile that it may concern, for the caller to read them
// again with ApplyProfileFile, which waits for the save that is writing them.
class ProfileFilesReader {
public:
    ProfileFilesReader(const OptionTable& table, const KeyIndex& keys, const std::string& root = std::string());
    ~ProfileFilesReader();
    ProfileFilesReader(const ProfileFilesReader&) = delete;
    ProfileFilesReader& operator=(const ProfileFilesReader&) = delete;

    // Makes room for what `files` reads note, so that a run over many files does not move it as it grows.
    void ReserveFor(std::size_t files);
    void Apply(const std::string& path, OptionStates& states, SaveObserver& observer = NoticesToStandardError());
    // Once every file is read: the indexes, in the order of the calls to Apply (from 0), of the
    // files to read again (every file read, when the state folder's watch may have missed a change).
    std::vector<std::size_t> ToReadAgain();

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

// One option key and the state it is to be given.
struct KeyChange {
    std::string key;
    bool on = false;
};

// Changes option keys in the profile file at `path`, under the file's save lock, reading the file
// as it is at that moment. Returns the changed keys that have no line in the file, in the order
// given; when there is any, the file is not written at all. A key that is not an option key is
// refused ("Unknown option ...") before the file is read.
std::vector<std::string> SetProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    SaveObserver& observer = NoticesToStandardError());

class LineChangeSink;

// A set of key changes made ready once for any number of profile files: the key index and what each
// key is to become, so that a set over every profile does not build them again for each file.
// Refuses a key that is not an option key ("Unknown option ...") when it is made.
class PreparedKeyChanges {
public:
    PreparedKeyChanges(const OptionTable& table, const std::vector<KeyChange>& changes);
    ~PreparedKeyChanges();
    PreparedKeyChanges(const PreparedKeyChanges&) = delete;
    PreparedKeyChanges& operator=(const PreparedKeyChanges&) = delete;

    // SetProfileFileKeys and PreviewProfileFileKeys with these changes.
    std::vector<std::string> SetIn(const std::string& path, SaveObserver& observer = NoticesToStandardError()) const;
    std::vector<std::string> PreviewIn(const std::string& path, LineChangeSink& sink, SaveObserver& observer = NoticesToStandardError()) const;

private:
    struct Prepared;
    std::unique_ptr<const Prepared> prepared_;
};

// Where a previewed set puts its result, in file order: the bytes the set keeps, in pieces of any
// size (a long line comes in several), and each line it rewrites, whole, as its bytes before the
// set (the line and its break as the file holds them) and after it (the line as the set writes it).
class LineChangeSink {
public:
    virtual ~LineChangeSink() = default;
    virtual void Kept(std::string_view bytes) = 0;
    virtual void Line(std::string_view before, std::string_view after) = 0;
    // Forget every line given so far: they come again from the first.
    virtual void Restart() = 0;
};

// The same set, written nowhere: the same pass over the file, with the same errors and the same
// result, hands every line to `sink` instead of to a new file.
std::vector<std::string> PreviewProfileFileKeys(const std::string& path, const OptionTable& table, const std::vector<KeyChange>& changes,
    LineChangeSink& sink, SaveObserver& observer = NoticesToStandardError());

} // namespace optswitch
