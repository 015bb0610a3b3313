// SPDX-License-Identifier: MIT
// The save against a power loss at every step, on a disk in memory (tests/power_loss_disk.h) that
// knows what is durable and what is not.
//
// The model: a file's bytes are durable once it is synced; a folder's creates, renames and
// removals once that folder is synced. At a power loss each file not yet synced holds its durable
// bytes or its present ones, and the file being written also its first half new and the rest old,
// or garbage where it changed, at its present length; each folder keeps any first part of its steps
// since its last sync, in their order; a folder whose own entry is lost takes its content along.
// Every combination of these is a crash state; alike ones count once.
//
// Each save path is run once on the disk, which is kept as it was after every call that changed
// anything; every crash state of every one of those steps is then opened by the real code through
// each name of the file (an interrupted save put back first, as every open does), each in a fresh
// copy, and saved again through that name. It must read the old or the new content under every name
// (only the new once the save has said it succeeded), the next save must succeed, and every name
// must then read what that save wrote: nothing torn is accepted, and no finished save is undone.
// The paths: the atomic replacement; the in-place save of a file with two names, the first on this
// account (its state folder is made by the save); the same where no state folder can be had (the
// save once put its journal beside the file, where an open through the other name never found it;
// it now fails and changes nothing); and the recovery of a torn file itself, cut off at each step.
#include "core/errors.h"
#include "core/option_table.h"
#include "core/save/rollback_journal.h"
#include "core/save/save_transaction.h"
#include "core/whole_file_save.h"
#include "power_loss_disk.h"
#include "profile_fixture.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

const std::string Folder = "/disk/profiles/";
const std::string MainName = Folder + "P.PLR";
const std::string OtherName = Folder + "Q.PLR";
const std::string StateHome = "/home/user/state/";

// The lines added to make a large profile: past the 64 KiB pieces of an atomic save's writes, and
// natively past the 256 KiB pieces of an in-place copy too. Under Wine every open for reading goes
// through a real temporary file, so the profile there is smaller, to keep the suite within a minute.
#ifdef _WIN32
constexpr std::size_t LargePadding = 2000;
#else
constexpr std::size_t LargePadding = 6000;
#endif

class Quiet final : public SaveObserver {
public:
    void Notice(const std::string&) override {}
};

OptionTable Table()
{
    return profilefixture::TableOf({"A", "B"});
}

// Both keys on (the save under test), or A on and B off (the save after the power loss). A save
// rewrites only the lines whose state changes, so the later save is chosen to write the same bytes
// whether it starts from the old content or from the saved one.
OptionStateList States(bool on)
{
    OptionStateList states(2);
    states.SetOn(0);
    on ? states.SetOn(1) : states.SetOff(1);
    return states;
}

// A profile whose option lines grow when saved (A=0 reads as off and becomes A="1"), so that the
// new content is longer than the old.
std::string OldContent(std::size_t paddingLines)
{
    std::string content = "# kept as it is\r\nA=0\r\n";
    for (std::size_t line = 0; line < paddingLines; ++line)
        content += "line " + std::to_string(line) + " of the profile, kept byte for byte\r\n";
    return content + "B=\"1\"\r\nrest=\"x\"\r\n";
}

enum class Path { Atomic,
    InPlaceStateFolder,
    InPlaceNoStateFolder };

const char* NameOf(Path path)
{
    switch (path) {
    case Path::Atomic:
        return "atomic save";
    case Path::InPlaceStateFolder:
        return "in-place save, journal in a new state folder";
    case Path::InPlaceNoStateFolder:
        return "in-place save, no state folder to be had";
    }
    return "";
}

struct Setup {
    Path path = Path::Atomic;
    std::size_t paddingLines = 0;
    bool stateFolderDurable = true;
    bool windows = false;
};

PowerLossDisk MakeDisk(const Setup& setup)
{
    PowerLossDisk disk;
    disk.MakeFolder("/home/user/");
    disk.SetStateHome(StateHome);
    if (!setup.stateFolderDurable)
        disk.StateFolderNotDurable();
    if (setup.windows)
        disk.WindowsSemantics();
    disk.PutFile(MainName, OldContent(setup.paddingLines));
    if (setup.path != Path::Atomic)
        disk.Link(MainName, OtherName);
    if (setup.path == Path::InPlaceNoStateFolder)
        disk.NoStateFolder();
    return disk;
}

std::vector<std::string> Names(const Setup& setup)
{
    if (setup.path == Path::Atomic)
        return {MainName};
    return {OtherName, MainName};
}

void Save(PowerLossDisk& disk, const std::string& name, bool on)
{
    Quiet quiet;
    SaveTransaction save(name, quiet, disk);
    SaveProfileFile(save, Table(), States(on));
}

// What the program reads through `name`: an interrupted save put back first, as every open does.
std::string Open(PowerLossDisk& disk, const std::string& name)
{
    Quiet quiet;
    RecoverBeforeReading(name, quiet, disk);
    if (!disk.Exists(name)) {
        // The open itself may find the file again (it finishes a replacement left half done).
        std::string reason;
        std::FILE* file = disk.OpenForReading(name, reason, nullptr);
        if (!file)
            throw std::runtime_error("no file under the name: " + reason);
        std::fclose(file);
    }
    return disk.Bytes(name);
}

struct Contents {
    std::string old, saved, later;
};

Contents ContentsOf(const Setup& setup)
{
    Contents contents;
    PowerLossDisk disk = MakeDisk({Path::Atomic, setup.paddingLines, true, false});
    contents.old = disk.Bytes(MainName);
    Save(disk, MainName, true);
    contents.saved = disk.Bytes(MainName);
    Save(disk, MainName, false);
    contents.later = disk.Bytes(MainName);
    return contents;
}

std::string Shown(const std::string& bytes, const Contents& contents)
{
    if (bytes == contents.old)
        return "the old content";
    if (bytes == contents.saved)
        return "the new content";
    if (bytes == contents.later)
        return "the later save's content";
    return "torn content (" + std::to_string(bytes.size()) + " bytes)";
}

// The files under the profile folder and the state folder, but the profile's own names.
std::vector<std::string> SideFiles(PowerLossDisk& disk)
{
    std::vector<std::string> side;
    for (const std::string& folder : {std::string("/disk/profiles"), StateHome + "optswitch"})
        for (const std::string& name : disk.FileNamesUnder(folder))
            if (name != MainName && name != OtherName)
                side.push_back(name);
    return side;
}

// Opens a crash state through each name in turn (each in a copy of its own), saves through that
// name, and opens every name again. Returns what went wrong, or nothing.
std::string CheckCrashState(const PowerLossDisk& state, const std::vector<std::string>& names, const Contents& contents,
    bool saveReportedDone)
{
    for (const std::string& first : names) {
        PowerLossDisk disk = state;
        std::string read;
        bool recovered = false;
        try {
            recovered = HasInterruptedSave(first, disk);
            read = Open(disk, first);
        } catch (const std::exception& error) {
            return "opening " + first + " failed: " + Describe(error);
        }
        if (read != contents.saved && (saveReportedDone || read != contents.old))
            return "opening " + first + " accepted " + Shown(read, contents) + (saveReportedDone ? " after the save succeeded" : "");
        // The open that put an interrupted save back cleans up after it too.
        if (recovered && !SideFiles(disk).empty())
            return "after opening " + first + " put back an interrupted save, " + SideFiles(disk).front() + " is left behind";
        for (const std::string& name : names)
            if (disk.Bytes(name) != read)
                return "after opening " + first + ", " + name + " holds " + Shown(disk.Bytes(name), contents);
        try {
            Save(disk, first, false);
        } catch (const std::exception& error) {
            return "the next save through " + first + " failed: " + Describe(error);
        }
        for (const std::string& name : names) {
            std::string again;
            try {
                again = Open(disk, name);
            } catch (const std::exception& error) {
                return "opening " + name + " after the next save failed: " + Describe(error);
            }
            if (again != contents.later)
                return "after the next save through " + first + ", opening " + name + " reads " + Shown(again, contents);
        }
        if (!SideFiles(disk).empty())
            return "after the next save through " + first + ", " + SideFiles(disk).front() + " is left behind";
    }
    return {};
}

struct Tally {
    std::size_t steps = 0;
    std::size_t states = 0;
    std::size_t failed = 0;
    std::vector<std::string> firstFailures;
    std::map<std::string, std::size_t> kinds; // each failure, and how many states it came from

    void Add(const std::string& failure, const std::string& where)
    {
        ++states;
        if (failure.empty())
            return;
        ++failed;
        ++kinds[failure];
        if (firstFailures.size() < 3)
            firstFailures.push_back(where + ": " + failure);
    }
    std::string Report(const std::string& path) const
    {
        std::ostringstream text;
        text << path << ": " << failed << " of " << states << " crash states fail (" << steps << " steps)";
        for (const std::string& failure : firstFailures)
            text << "\n    " << failure;
        for (const auto& [failure, count] : kinds)
            text << "\n    " << count << " x " << failure;
        return text.str();
    }
};

// Runs `action` on `disk`, keeping the disk as it is before it and after each step that changed it.
// Returns whether the action succeeded.
template <class Action>
bool RunKeepingSteps(PowerLossDisk& disk, std::vector<PowerLossDisk>& kept, std::vector<std::string>& stepNames, Action&& action)
{
    kept.push_back(disk);
    stepNames.push_back("before the first step");
    disk.onStep = [&] {
        kept.push_back(disk);
        const auto& step = disk.Steps().back();
        stepNames.push_back("after step " + std::to_string(disk.Steps().size() - 1) + " " + step.name + " " + step.path);
    };
    bool done = false;
    try {
        action();
        done = true;
    } catch (const std::exception&) {
    }
    disk.onStep = nullptr;
    for (PowerLossDisk& step : kept)
        step.onStep = nullptr;
    return done;
}

// The crash states of every step of the save path, each checked; with `recoveries`, the crash
// states in which an open finds a journal to apply are collected, one for each content of the file.
Tally RunPath(const Setup& setup, std::vector<PowerLossDisk>* recoveries = nullptr)
{
    const Contents contents = ContentsOf(setup);
    PowerLossDisk disk = MakeDisk(setup);
    std::vector<PowerLossDisk> kept;
    std::vector<std::string> stepNames;
    const bool done = RunKeepingSteps(disk, kept, stepNames, [&] { Save(disk, MainName, true); });
    REQUIRE(done);
    REQUIRE(disk.Bytes(MainName) == contents.saved);
    Tally tally;
    tally.steps = kept.size();
    std::set<std::string> torn;
    for (std::size_t step = 0; step < kept.size(); ++step) {
        const bool last = step + 1 == kept.size();
        for (const PowerLossDisk& state : kept[step].CrashStates()) {
            tally.Add(CheckCrashState(state, Names(setup), contents, last), stepNames[step]);
            if (recoveries) {
                PowerLossDisk copy = state;
                const std::string bytes = copy.Bytes(MainName);
                if (HasInterruptedSave(MainName, copy) && torn.insert(bytes).second)
                    recoveries->push_back(state);
            }
        }
    }
    return tally;
}

} // namespace

TEST_CASE("no power loss during a save leaves a torn file, or undoes a finished save")
{
    for (const std::size_t paddingLines : {std::size_t(0), LargePadding}) {
        for (const Path path : {Path::Atomic, Path::InPlaceStateFolder}) {
            CAPTURE(paddingLines);
            const Tally tally = RunPath({path, paddingLines, true});
            const std::string report = tally.Report(std::string(NameOf(path)) + ", " + std::to_string(paddingLines + 4) + " lines");
            MESSAGE(report);
            CHECK_MESSAGE(tally.failed == 0, report);
            CHECK(tally.states > tally.steps); // the model finds states beyond the steps themselves
        }
    }
}

TEST_CASE("a failed sync fails the save before anything depends on it")
{
    // A sync that reports an error has made nothing durable: the save must not go on as if it had
    // (no overwrite after a failed sync of the journal or its folder) nor report success, and
    // whatever a power loss then leaves must still open as the old content or the new.
    for (const auto& [path, windows] : {std::pair {Path::Atomic, false}, std::pair {Path::InPlaceStateFolder, false},
             std::pair {Path::Atomic, true}, std::pair {Path::InPlaceStateFolder, true}}) {
        const Setup setup {path, 0, true, windows};
        const Contents contents = ContentsOf(setup);
        PowerLossDisk clean = MakeDisk(setup);
        Save(clean, MainName, true);
        // The syncs of the clean save, and how many of each come before the file's first overwrite.
        std::map<std::string, std::size_t> count, beforeOverwrite;
        bool overwritten = false;
        for (const auto& step : clean.Steps()) {
            overwritten = overwritten || (step.name == "WriteFully" && step.path == MainName);
            if (step.name == "SyncFile" || step.name == "SyncFolder") {
                ++count[step.name];
                if (!overwritten)
                    ++beforeOverwrite[step.name];
            }
        }
        REQUIRE(count["SyncFolder"] >= 1);
        Tally tally;
        for (const auto& [call, calls] : count) {
            for (std::size_t nth = 0; nth < calls; ++nth) {
                CAPTURE(std::string(NameOf(path)));
                CAPTURE(windows);
                CAPTURE(call);
                CAPTURE(nth);
                PowerLossDisk disk = MakeDisk(setup);
                disk.FailSync(call, nth);
                std::vector<PowerLossDisk> kept;
                std::vector<std::string> stepNames;
                CHECK(!RunKeepingSteps(disk, kept, stepNames, [&] { Save(disk, MainName, true); }));
                if (path != Path::Atomic && nth < beforeOverwrite[call])
                    CHECK(disk.WritesTo(MainName) == 0);
                tally.steps += kept.size();
                for (std::size_t step = 0; step < kept.size(); ++step)
                    for (const PowerLossDisk& state : kept[step].CrashStates())
                        tally.Add(CheckCrashState(state, Names(setup), contents, false), stepNames[step]);
            }
        }
        const std::string report = tally.Report(std::string(NameOf(path)) + (windows ? ", on NTFS's terms," : "") + " with each sync failing in turn");
        MESSAGE(report);
        CHECK_MESSAGE(tally.failed == 0, report);
    }
}

TEST_CASE("a file of two names is not saved in place where no state folder can be had")
{
    // The save once put its journal beside the name it was given; an open through the other name
    // never found it, took a torn file as it was (75 of 84 crash states failed), and a later open
    // through the first name undid what was saved in between. Now it fails before writing anything,
    // and says which folder it lacks.
    for (const std::size_t paddingLines : {std::size_t(0), LargePadding}) {
        PowerLossDisk disk = MakeDisk({Path::InPlaceNoStateFolder, paddingLines, true});
        const std::string old = disk.Bytes(MainName);
        std::string error;
        try {
            Save(disk, MainName, true);
        } catch (const std::exception& failure) {
            error = Describe(failure);
        }
        CHECK(error.find("state folder") != std::string::npos);
        CHECK(disk.Bytes(MainName) == old);
        CHECK(disk.Bytes(OtherName) == old);
        CHECK(disk.FileNamesUnder("/disk").size() == 2);
        CHECK(disk.AllDurable());
    }
}

TEST_CASE("a power loss while an interrupted save is put back leaves the old content or the new")
{
    // On NTFS's terms the small profile alone: the large one adds no other kind of step, and the
    // suite must stay within its time under Wine.
    for (const auto& [paddingLines, windows] :
        {std::pair {std::size_t(0), false}, std::pair {LargePadding, false}, std::pair {std::size_t(0), true}}) {
        CAPTURE(windows);
        const Setup setup {Path::InPlaceStateFolder, paddingLines, true, windows};
        const Contents contents = ContentsOf(setup);
        std::vector<PowerLossDisk> interrupted;
        RunPath(setup, &interrupted);
        REQUIRE(interrupted.size() >= 3);
        Tally tally;
        for (PowerLossDisk& start : interrupted) {
            std::vector<PowerLossDisk> kept;
            std::vector<std::string> stepNames;
            const bool done = RunKeepingSteps(start, kept, stepNames, [&] { Open(start, MainName); });
            CHECK(done);
            // Put back, or the journal dropped where the save had already written all of its content.
            CHECK((start.Bytes(MainName) == contents.old || start.Bytes(MainName) == contents.saved));
            tally.steps += kept.size();
            for (std::size_t step = 0; step < kept.size(); ++step)
                for (const PowerLossDisk& state : kept[step].CrashStates())
                    tally.Add(CheckCrashState(state, Names(setup), contents, false), stepNames[step]);
        }
        const std::string report = tally.Report("recovery of " + std::to_string(interrupted.size()) + " interrupted saves, "
            + std::to_string(paddingLines + 4) + " lines" + (windows ? ", on NTFS's terms" : ""));
        MESSAGE(report);
        CHECK_MESSAGE(tally.failed == 0, report);
    }
}

TEST_CASE("an interrupted save is put back whatever the disk's device number or the user's state folder")
{
    // The journal was once named after the device number: a disk back under another one had its
    // torn file taken as it was. And one only in the state folder was not found by a user whose
    // home folder (or XDG_STATE_HOME) differs; the copy beside the file's name is.
    const Setup setup {Path::InPlaceStateFolder, 0, true};
    const Contents contents = ContentsOf(setup);
    std::vector<PowerLossDisk> interrupted;
    RunPath(setup, &interrupted);
    REQUIRE(interrupted.size() >= 3);
    int torn = 0;
    for (const bool otherDevice : {true, false}) {
        CAPTURE(otherDevice);
        for (const PowerLossDisk& state : interrupted) {
            PowerLossDisk disk = state;
            torn += disk.Bytes(MainName) != contents.old && disk.Bytes(MainName) != contents.saved;
            if (otherDevice) {
                disk.SetDeviceNumber(7);
            } else {
                disk.MakeFolder("/home/other/");
                disk.SetStateHome("/home/other/");
            }
            // Through the name the save was made through; with the same state folder, through
            // every other name as well.
            for (const std::string& name : otherDevice ? Names(setup) : std::vector<std::string> {MainName}) {
                const std::string read = Open(disk, name);
                CHECK_MESSAGE((read == contents.old || read == contents.saved), Shown(read, contents));
            }
        }
    }
    CHECK(torn > 0);
}

TEST_CASE("a state folder whose entry a power loss can take back is caught by the model")
{
    // The model itself: were the system to make the state folder without syncing its parents, the
    // journal in it could vanish while the file stays torn. The check must see that.
    const Tally tally = RunPath({Path::InPlaceStateFolder, 0, false});
    MESSAGE(tally.Report("in-place save, state folder not made durable"));
    CHECK(tally.failed > 0);
}

TEST_CASE("a full disk fails an in-place save before its first byte is overwritten")
{
    // Every option line grows by two bytes when saved; the disk has room for the journal and the
    // side file, and for half of what the file grows by.
    std::string old;
    for (int line = 0; line < 2000; ++line)
        old += line % 2 == 0 ? "A=0\r\n" : "B=0\r\n";
    PowerLossDisk disk = MakeDisk({Path::InPlaceStateFolder, 0, true});
    disk.PutFile(MainName, old);
    PowerLossDisk unlimited = disk;
    Save(unlimited, MainName, true);
    const std::string saved = unlimited.Bytes(MainName);
    REQUIRE(saved.size() == old.size() + 4000);
    const std::size_t journalHeader = 512; // the journal's first line and path fit in this
    disk.SetCapacity(old.size() + (journalHeader + old.size()) + saved.size() + (saved.size() - old.size()) / 2);
    std::string error;
    try {
        Save(disk, MainName, true);
    } catch (const std::exception& failure) {
        error = Describe(failure);
    }
    INFO(error);
    CHECK(error.find(SystemReason(ENOSPC)) != std::string::npos);
    CHECK(disk.WritesTo(MainName) == 0);
    CHECK(disk.Bytes(MainName) == old);
    CHECK(disk.Bytes(OtherName) == old);
    CHECK(!HasInterruptedSave(MainName, disk));
}

TEST_CASE("a full disk under the state folder is the error of the side file that did not fit")
{
    // Room for the new content's side file but not the journal, then not even for the side file.
    const std::string old = OldContent(200);
    const std::string journalFolder = StateHome + "optswitch/";
    struct Case {
        unsigned long long room; // beyond the file itself
        std::string named;       // what the error names
    };
    for (const Case& test : {Case {old.size() + 16, journalFolder}, Case {old.size() * 2 + 16, "journal"}}) {
        CAPTURE(test.room);
        PowerLossDisk disk = MakeDisk({Path::InPlaceStateFolder, 200, true});
        disk.SetCapacity(old.size() + test.room);
        std::string error;
        try {
            Save(disk, MainName, true);
        } catch (const std::exception& failure) {
            error = Describe(failure);
        }
        INFO(error);
        CHECK(error.find(SystemReason(ENOSPC)) != std::string::npos);
        CHECK(error.find(test.named) != std::string::npos);
        CHECK(error.find(MainName) == std::string::npos);
        CHECK(disk.Bytes(OtherName) == old);
        CHECK(SideFiles(disk).empty());
    }
}

TEST_CASE("a file under a journal's name that is no journal of this program is never applied")
{
    // What an earlier version of the journal, or any other program, may leave under the name: a
    // first line that is not this program's, then the path and other bytes.
    for (const bool beside : {false, true}) {
        CAPTURE(beside);
        PowerLossDisk disk = MakeDisk({beside ? Path::InPlaceNoStateFolder : Path::InPlaceStateFolder, 0, true});
        const std::string old = disk.Bytes(MainName);
        const std::string journal = JournalOf(SideFilePrefix(disk, MainName, beside));
        disk.MakeFolder(journal.substr(0, journal.find_last_of('/') + 1));
        disk.PutFile(journal, "optswitch rollback journal 1\n" + MainName + std::string(1, '\0') + "planted bytes\r\n");
        Quiet quiet;
        try {
            RecoverBeforeReading(MainName, quiet, disk);
        } catch (const std::exception&) {
        }
        CHECK(disk.Bytes(MainName) == old);
    }
}

TEST_CASE("no power loss on NTFS's terms leaves a torn file, or undoes a finished save")
{
    // The same on the semantics that the Windows implementation gets from NTFS (see
    // PowerLossDisk::WindowsSemantics). When its folder sync did nothing, a replacement and the
    // journal's removal were not durable when the save reported success: 2 of 13 atomic and 2 of 92
    // in-place crash states came back with the old content after the save had succeeded. A power
    // loss between ReplaceFileW's two renames leaves nothing under the file's name; the open
    // finishes that replacement (without that, 1 of 16 atomic states: "no file under the name").
    for (const std::size_t paddingLines : {std::size_t(0), LargePadding}) {
        for (const Path path : {Path::Atomic, Path::InPlaceStateFolder}) {
            CAPTURE(paddingLines);
            const Tally tally = RunPath({path, paddingLines, true, true});
            const std::string report = tally.Report(std::string(NameOf(path)) + ", " + std::to_string(paddingLines + 4) + " lines, on NTFS's terms");
            MESSAGE(report);
            CHECK_MESSAGE(tally.failed == 0, report);
            CHECK(tally.states > tally.steps);
        }
    }
}
