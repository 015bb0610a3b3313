// SPDX-License-Identifier: MIT
// The save under every fault its system calls can meet, in this process: each call of a recorded
// save made to fail in turn, and the process made to stop dead at each call in turn, for the
// atomic replacement and for the in-place save of a file with two names. After each, the file is
// opened and saved again by the real system.
#include "core/errors.h"
#include "core/option_table.h"
#include "core/profile_store.h"
#include "core/save/save_transaction.h"
#include "core/whole_file_save.h"
#include "profile_fixture.h"
#include "recording_system.h"
#include "system_differences.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <stdexcept>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace optswitch;

namespace {

const std::string OldContent = "# kept as it is\r\nA=\"0\"\r\nB=\"1\"\r\nrest=\"x\"\r\n";

class Quiet final : public SaveObserver {
public:
    void Notice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

OptionTable Table()
{
    return profilefixture::TableOf({"A", "B"});
}

OptionStateList WantedStates()
{
    OptionStateList states(2);
    states.SetOn(0);
    states.SetOn(1);
    return states;
}

// The save's quiet period left out where the recorded calls must be the same in every run.
constexpr SaveTransaction::Timing NoQuietPeriod {std::chrono::milliseconds(0), std::chrono::milliseconds(5000)};

enum class Mode { Atomic,
    InPlace };

// A profile file, with a second name when it is to be saved in place, and a state folder of its own.
struct Fixture {
    explicit Fixture(Mode mode)
    {
        SetStateHome(folder.File("state"));
        testfiles::WriteBytes(path, OldContent);
        if (mode == Mode::InPlace)
            std::filesystem::create_hard_link(std::filesystem::u8path(path), std::filesystem::u8path(otherName));
        else
            otherName = path;
    }
    std::vector<std::string> ProfileFolderEntries() const { return testfiles::FolderEntries(folder.File("profiles")); }

    TempFolder folder;
    std::string path = MakePath(folder, "P.PLR");
    std::string otherName = MakePath(folder, "Q.PLR");

private:
    static std::string MakePath(const TempFolder& folder, const std::string& name)
    {
        testfiles::MakeFolder(folder.File("profiles"));
        return folder.File("profiles/" + name);
    }
};

// Whether a matrix takes the call at `index`: natively every call; under Wine, where each save
// takes a good part of a second, every third one and the one just before the commit.
bool Sampled(std::size_t index, std::size_t commit)
{
#ifdef _WIN32
    return index % 3 == 0 || index + 1 == commit;
#else
    (void)index;
    (void)commit;
    return true;
#endif
}

// A save on the real system that does not wait for the file to be quiet: the suites here write the
// file and save it at once, and what they check is not that wait.
void SaveNow(const std::string& path, const OptionStates& states)
{
    Quiet quiet;
    SaveTransaction save(path, quiet, files::System::Native(), NoQuietPeriod);
    SaveProfileFile(save, Table(), states);
}

// What a whole save of the old content writes, found by a save on the real system.
std::string NewContent()
{
    const Fixture fixture(Mode::Atomic);
    SaveNow(fixture.path, WantedStates());
    return testfiles::ReadBytes(fixture.path);
}

std::vector<RecordingSystem::Call> RecordedSave(Mode mode)
{
    const Fixture fixture(mode);
    RecordingSystem system;
    Quiet quiet;
    SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
    SaveProfileFile(save, Table(), WantedStates());
    return system.Calls();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The number of the first call named `name` on a path that ends in `pathEnd`, from `from` on;
// the number of calls when there is none.
std::size_t Find(const std::vector<RecordingSystem::Call>& calls, const std::string& name, const std::string& pathEnd, std::size_t from = 0)
{
    for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].name == name && EndsWith(calls[i].path, pathEnd))
            return i;
    return calls.size();
}

std::size_t FindLast(const std::vector<RecordingSystem::Call>& calls, const std::string& name, const std::string& pathEnd)
{
    for (std::size_t i = calls.size(); i-- > 0;)
        if (calls[i].name == name && EndsWith(calls[i].path, pathEnd))
            return i;
    return calls.size();
}

// The step that puts the new file under the profile's name: a swap of names where the file system
// has one, a rename where it has not.
std::size_t RenameOver(const std::vector<RecordingSystem::Call>& calls)
{
    return std::min(Find(calls, "SwapInPlace", "P.PLR"), Find(calls, "PutInPlace", "P.PLR"));
}

// The call from which on the file itself may hold the new content: the rename over it, or the
// first overwrite of an in-place save.
std::size_t CommitPoint(const std::vector<RecordingSystem::Call>& calls, Mode mode)
{
    return mode == Mode::Atomic ? RenameOver(calls) : Find(calls, "OpenForOverwrite", "P.PLR", Find(calls, "PutInPlace", "journal"));
}

bool StateFolderHoldsNothing(const Fixture& fixture)
{
    const std::string state = fixture.folder.File("state/optswitch");
    return !testfiles::Exists(state) || testfiles::FolderEntries(state).empty();
}

} // namespace

TEST_CASE("an atomic save syncs its new file before the rename and the folder after it")
{
    const auto calls = RecordedSave(Mode::Atomic);
    const std::size_t rename = RenameOver(calls);
    REQUIRE(rename < calls.size());
    CHECK(FindLast(calls, "SyncFile", "") < rename);
    CHECK(Find(calls, "SyncFolder", "profiles/", rename) < calls.size());
    CHECK(Find(calls, "OpenForOverwrite", "P.PLR") == calls.size()); // the file itself is never written
}

TEST_CASE("an in-place save makes its journal durable before it touches the file, and drops it only after")
{
    const auto calls = RecordedSave(Mode::InPlace);
    const std::size_t journalInPlace = Find(calls, "PutInPlace", "journal");
    REQUIRE(journalInPlace < calls.size());
    const std::size_t firstOverwrite = Find(calls, "OpenForOverwrite", "P.PLR", journalInPlace);
    REQUIRE(firstOverwrite < calls.size());
    // The journal's bytes, then its name, are durable before the first byte of the file changes.
    CHECK(Find(calls, "SyncFile", "") < journalInPlace);
    CHECK(Find(calls, "SyncFolder", "", journalInPlace) < firstOverwrite);
    // The room is there before the first write, the new bytes synced before the journal goes,
    // and the journal's removal is durable before the save is done.
    const std::size_t firstWrite = Find(calls, "WriteFully", "P.PLR", firstOverwrite);
    const std::size_t lastWrite = FindLast(calls, "WriteFully", "P.PLR");
    const std::size_t removal = Find(calls, "RemoveFile", "journal", firstOverwrite);
    REQUIRE(firstWrite < calls.size());
    REQUIRE(removal < calls.size());
    CHECK(Find(calls, "ReserveRoom", "P.PLR", firstOverwrite) < firstWrite);
    const std::size_t sync = Find(calls, "SyncFile", "P.PLR", lastWrite);
    CHECK(sync < removal);
    CHECK(Find(calls, "SyncFolder", "", removal) < calls.size());
}

TEST_CASE("every call of a save that fails leaves the old content or the new, and says so")
{
    const std::string newContent = NewContent();
    REQUIRE(newContent != OldContent);
    for (const Mode mode : {Mode::Atomic, Mode::InPlace}) {
        const auto calls = RecordedSave(mode);
        const std::size_t commit = CommitPoint(calls, mode);
        REQUIRE(commit < calls.size());
        for (std::size_t index = 0; index < calls.size(); ++index) {
            if (!RecordingSystem::CanFail(calls[index].name) || !Sampled(index, commit))
                continue;
            CAPTURE(mode == Mode::Atomic ? "atomic" : "in place");
            CAPTURE(index);
            CAPTURE(calls[index].name);
            CAPTURE(calls[index].path);
            const Fixture fixture(mode);
            RecordingSystem system;
            system.FailAt(index, EIO);
            Quiet quiet;
            bool failed = false;
            try {
                SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
                SaveProfileFile(save, Table(), WantedStates());
            } catch (const std::exception&) {
                failed = true;
            }
            const std::string content = testfiles::ReadBytes(fixture.path);
            CHECK((content == OldContent || content == newContent));
            CHECK(testfiles::ReadBytes(fixture.otherName) == content);
            if (!failed)
                CHECK(content == newContent);
            if (failed && index < commit)
                CHECK(content == OldContent);
            // A sync that fails is a save that failed: its bytes may not survive a power loss.
            if (calls[index].name == "SyncFile" || calls[index].name == "SyncFolder")
                CHECK(failed);
            // Nothing is left behind, and the next save goes through. One thing may stay until the next
            // open: the journal in the state folder, when the removal of its copy beside the file
            // could not be made durable (were it to go first, a power loss could bring back the copy
            // alone, found through one name only).
            const bool journalKept = failed && index >= commit && calls[index].name == "SyncFolder";
            if (!journalKept) {
                CHECK(fixture.ProfileFolderEntries().size() == (mode == Mode::Atomic ? 1U : 2U));
                CHECK(StateFolderHoldsNothing(fixture));
            }
            SaveNow(fixture.path, WantedStates());
            CHECK(testfiles::ReadBytes(fixture.otherName) == newContent);
            CHECK(fixture.ProfileFolderEntries().size() == (mode == Mode::Atomic ? 1U : 2U));
            CHECK(StateFolderHoldsNothing(fixture));
        }
    }
}

TEST_CASE("a save killed at any call leaves a file that the next open, by any name, puts right")
{
    const std::string newContent = NewContent();
    for (const Mode mode : {Mode::Atomic, Mode::InPlace}) {
        const auto calls = RecordedSave(mode);
        const std::size_t commit = CommitPoint(calls, mode);
        for (std::size_t index = 0; index < calls.size(); ++index) {
            if (!Sampled(index, commit))
                continue;
            CAPTURE(mode == Mode::Atomic ? "atomic" : "in place");
            CAPTURE(index);
            const Fixture fixture(mode);
            RecordingSystem system;
            system.CrashAt(index);
            Quiet quiet;
            try {
                SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
                SaveProfileFile(save, Table(), WantedStates());
            } catch (const SimulatedCrash&) {
            }
            REQUIRE(system.Crashed());
            const std::string left = testfiles::ReadBytes(fixture.path);
            if (mode == Mode::Atomic)
                CHECK((left == OldContent || left == newContent));
            // The next reader, through the file's other name, finds whatever a torn file needs.
            OptionStateList read(2);
            ApplyProfileFile(fixture.otherName, Table(), read, quiet);
            const std::string recovered = testfiles::ReadBytes(fixture.path);
            CHECK((recovered == OldContent || recovered == newContent));
            CHECK(testfiles::ReadBytes(fixture.otherName) == recovered);
            // Then a save goes through, and no journal or side file outlives it to undo it later.
            // It turns B off, which neither the old nor the new content has, so that it writes
            // whichever of them the file holds (a save that changes nothing writes nothing).
            OptionStateList bothOff(2);
            bothOff.SetOff(0);
            bothOff.SetOff(1);
            SaveNow(fixture.path, bothOff);
            CHECK(testfiles::ReadBytes(fixture.otherName) == "# kept as it is\r\nA=\"0\"\r\nB=\"0\"\r\nrest=\"x\"\r\n");
            CHECK(StateFolderHoldsNothing(fixture));
            CHECK(fixture.ProfileFolderEntries().size() == (mode == Mode::Atomic ? 1U : 2U));
        }
    }
}

namespace {

// What another program writes while a save runs, taking no lock. Its length differs from the old
// content's, so that the change shows even where two writes fall within one tick of the file clock.
const std::string OtherContent = "# another program wrote this\r\nA=\"0\"\r\nB=\"0\"\r\nrest=\"y\"\r\n";
const std::string OtherContentSaved = "# another program wrote this\r\nA=\"1\"\r\nB=\"1\"\r\nrest=\"y\"\r\n";

enum class Writer { InPlace,
    ByRename };

// Returns whether the write went through: Windows refuses a write to a file that a save holds
// locked, and a rename over one it holds open, and the other program then gets that error instead.
bool WriteAsOtherProgram(const std::string& path, Writer writer, const std::string& content = OtherContent)
{
    if (writer == Writer::InPlace) {
#ifdef _WIN32
        try {
            testfiles::WriteBytes(path, content);
        } catch (const std::runtime_error&) {
            return false;
        }
#else
        testfiles::WriteBytes(path, content);
#endif
        return true;
    }
    testfiles::WriteBytes(path + ".other", content);
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(path + ".other"), std::filesystem::u8path(path), error);
    if (!error)
        return true;
#ifdef _WIN32
    std::filesystem::remove(std::filesystem::u8path(path + ".other"));
    return false;
#else
    throw std::filesystem::filesystem_error("the other program's rename", error);
#endif
}

} // namespace

TEST_CASE("another program's write at any moment of a save is merged, or comes after it, and is never undone")
{
    for (const Mode mode : {Mode::Atomic, Mode::InPlace}) {
        const auto calls = RecordedSave(mode);
        const std::size_t commit = CommitPoint(calls, mode);
        REQUIRE(commit < calls.size());
        // Up to the last look at the file, another program's write is seen and merged. Where the
        // names are swapped, that look is at the file the swap took out, so even a write right
        // before the swap is merged; a plain rename would throw it away unseen. In place, it is the
        // look right after the file is opened for the overwrite.
        const std::size_t rename = Find(calls, "PutInPlace", "P.PLR");
        const bool swaps = rename == calls.size();
        std::size_t lastLook = Find(calls, "FingerprintOf", "P.PLR", commit);
        if (mode == Mode::Atomic)
            for (lastLook = swaps ? commit : rename; !swaps && calls[lastLook].name != "FingerprintOf";)
                --lastLook;
        REQUIRE(lastLook < calls.size());
        for (const Writer writer : {Writer::InPlace, Writer::ByRename}) {
            for (std::size_t index = 0; index < calls.size(); ++index) {
                // Without the swap, a write between the last look and the rename is lost, as it is
                // to every program that replaces a file by a rename. In place, a write in place
                // after that look races with the overwrite itself, as two writers of one file
                // without a lock always do.
                if ((mode == Mode::Atomic && !swaps && index > lastLook && index <= rename)
                    || (mode == Mode::InPlace && writer == Writer::InPlace && index > lastLook))
                    continue;
                if (!Sampled(index, commit))
                    continue;
                CAPTURE(std::string(mode == Mode::Atomic ? "atomic" : "in place"));
                CAPTURE(std::string(writer == Writer::InPlace ? "writer in place" : "writer by rename"));
                CAPTURE(index);
                CAPTURE(calls[index].name);
                CAPTURE(calls[index].path);
                const Fixture fixture(mode);
                RecordingSystem system;
                bool otherWrote = true;
                system.BeforeEachCall([&](std::size_t at, const RecordingSystem::Call&) {
                    if (at == index)
                        otherWrote = WriteAsOtherProgram(fixture.path, writer);
                });
                Quiet quiet;
                {
                    SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
                    SaveProfileFile(save, Table(), WantedStates());
                }
                // Before the commit the other program's content is read and merged; after it, that
                // content stays as written.
                const std::string expected = !otherWrote ? NewContent() : index <= lastLook ? OtherContentSaved
                                                                                            : OtherContent;
                CHECK(testfiles::ReadBytes(fixture.path) == expected);
                CHECK(StateFolderHoldsNothing(fixture));
                CHECK(fixture.ProfileFolderEntries().size() == (mode == Mode::Atomic ? 1U : 2U));
            }
        }
    }
}

TEST_CASE("a file that another program keeps changing is not saved, and the save says why")
{
    for (const Mode mode : {Mode::Atomic, Mode::InPlace}) {
        CAPTURE(std::string(mode == Mode::Atomic ? "atomic" : "in place"));
        const Fixture fixture(mode);
        RecordingSystem system;
        // Every look at the file finds another content from the other program.
        int writes = 0;
        std::string last;
        system.BeforeEachCall([&](std::size_t, const RecordingSystem::Call& call) {
            if (call.name != "FingerprintOf" || !EndsWith(call.path, "P.PLR"))
                return;
            last = OtherContent + std::string(static_cast<std::size_t>(++writes % 7), ';');
            WriteAsOtherProgram(fixture.path, Writer::InPlace, last);
        });
        Quiet quiet;
        std::string error;
        try {
            SaveTransaction save(fixture.path, quiet, system, {std::chrono::milliseconds(0), std::chrono::milliseconds(1500)});
            SaveProfileFile(save, Table(), WantedStates());
        } catch (const std::exception& caught) {
            error = caught.what();
        }
        CHECK(error
            == "Cannot create file \"" + fixture.path
                + "\". Another program kept changing this file for 1500 ms; it was left as that program wrote it");
        CHECK(testfiles::ReadBytes(fixture.path) == last);
        CHECK(quiet.notices == std::vector<std::string> {"Waiting for another program to finish writing \"" + fixture.path + "\" ..."});
        CHECK(StateFolderHoldsNothing(fixture));
        CHECK(fixture.ProfileFolderEntries().size() == (mode == Mode::Atomic ? 1U : 2U));
    }
}

TEST_CASE("a reader during a live in-place save waits for it and rolls nothing back")
{
    // The reader comes when the save's journal is there and the file holds the new content, not
    // yet synced: a reader that took the journal for a dead save's would put the old content back,
    // and the save would then drop its journal and report success over it.
    const std::string newContent = NewContent();
    const Fixture fixture(Mode::InPlace);
    RecordingSystem system;
    std::thread reader;
    OptionStateList read(2);
    Quiet readerQuiet;
    bool readerStarted = false;
    bool journalDuringSave = false;
    system.BeforeEachCall([&](std::size_t, const RecordingSystem::Call& call) {
        if (readerStarted || call.name != "SyncFile" || !EndsWith(call.path, "P.PLR"))
            return;
        readerStarted = true;
        reader = std::thread([&] { ApplyProfileFile(fixture.otherName, Table(), read, readerQuiet); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // time enough for a reader that does not wait
        // A reader that does not wait may also find the new content in place and drop the journal
        // as a finished save's: the save would go on with nothing to recover from.
        const std::string state = fixture.folder.File("state/optswitch");
        for (const std::string& name : testfiles::FolderEntries(state))
            journalDuringSave = journalDuringSave || EndsWith(name, "journal");
    });
    Quiet quiet;
    {
        SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
        SaveProfileFile(save, Table(), WantedStates());
    }
    REQUIRE(readerStarted);
    reader.join();
    CHECK(journalDuringSave);
    CHECK(testfiles::ReadBytes(fixture.path) == newContent);
    CHECK(testfiles::ReadBytes(fixture.otherName) == newContent);
    CHECK(read.IsOn(0));
    CHECK(read.IsOn(1));
    CHECK(readerQuiet.notices.empty());
    CHECK(StateFolderHoldsNothing(fixture));
}

TEST_CASE("a failed write of an in-place save's side file or journal names that file, not the profile")
{
    const auto calls = RecordedSave(Mode::InPlace);
    struct Case {
        const char* name;
        std::size_t index; // the call that fails
    };
    const std::size_t journalPlaced = Find(calls, "PutInPlace", "journal");
    REQUIRE(journalPlaced < calls.size());
    std::size_t journalWrite = journalPlaced;
    while (journalWrite-- > 0 && calls[journalWrite].name != "WriteFully") {
    }
    const Case cases[] = {
        {"the new content's side file", Find(calls, "WriteFully", "")},
        {"the journal", journalWrite},
    };
    for (const Case& row : cases) {
        CAPTURE(std::string(row.name));
        REQUIRE(row.index < calls.size());
        const std::string failedFile = calls[row.index].path;
        CHECK(failedFile.find("state") != std::string::npos); // the side files are in the state folder
        const Fixture fixture(Mode::InPlace);
        RecordingSystem system;
        system.FailAt(row.index, ENOSPC);
        Quiet quiet;
        std::string described;
        try {
            SaveTransaction save(fixture.path, quiet, system, NoQuietPeriod);
            SaveProfileFile(save, Table(), WantedStates());
        } catch (const std::exception& error) {
            described = Describe(error);
        }
        const std::string folder = fixture.folder.File("state");
        CHECK(described.find("(" + folder) == described.find('('));
        CHECK(described.find("P.PLR") == std::string::npos);
        CHECK(described.find(SystemReason(ENOSPC)) != std::string::npos);
        CHECK(testfiles::ReadBytes(fixture.path) == OldContent);
    }
}
