// SPDX-License-Identifier: MIT
// An in-place save cut off after its journal was made durable and part of the file overwritten:
// the next program to open the file puts the old bytes back before it reads, and says so.
#include "core/key_index.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/whole_file_save.h"
#include "core/save/rollback_journal.h"
#include "literal_rules.h"
#include "profile_fixture.h"
#include "shown_values.h"
#include "system_differences.h"
#include "test_files.h"
#include "expect_error.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace optswitch;
using namespace profilefixture;
using namespace testfiles;

namespace {

// Collects what the save code tells the user while it lives.
struct NoticeRecorder final : SaveObserver {
    Texts notices;
    void Notice(const std::string& text) override { notices.push_back(text); }
};

// The names in a folder given in UTF-8, on every system (the test helpers' FolderEntries takes the
// narrow form, which on Windows is not UTF-8).
Texts EntriesOfUtf8Folder(const std::string& folder)
{
    Texts names;
    const std::filesystem::path path(std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
    }
    return names;
}

struct IgnoredLines : LineChangeSink {
    void Kept(std::string_view) override {}
    void Line(std::string_view, std::string_view) override {}
    void Restart() override {}
};

// How the next program opens the torn file, and what the file then holds.
struct Opening {
    const char* name;
    std::function<void(const AppFolder& app, const std::string& path, SaveObserver& observer)> open;
    std::function<std::string(const LineList& old)> expected;
};

} // namespace

TEST_CASE("an interrupted in-place save is rolled back by the next open")
{
    const LineList old {"; old content", "A=\"0\"", "B=\"1\"", "the last line"};
    const OptionTable table = TableOf({"A", "B"});
    const std::vector<KeyChange> turnOnA {{"A", true}};
    const Opening openings[] = {
        {"apply",
            [](const AppFolder& app, const std::string&, SaveObserver& observer) {
                OptionStateList states(2);
                ApplyProfile(app.config, "P", states, observer);
                CHECK(TextOf(states, 2) == std::string("01")); // the old content's states
            },
            [](const LineList& lines) { return Joined(lines); }},
        {"apply, one of many",
            [](const AppFolder& app, const std::string& path, SaveObserver& observer) {
                const KeyIndex keys(app.config.Options);
                ProfileFilesReader reader(app.config.Options, keys);
                OptionStateList states(2);
                reader.Apply(path, states, observer);
                CHECK(TextOf(states, 2) == std::string("01"));
                CHECK(reader.ToReadAgain().empty());
            },
            [](const LineList& lines) { return Joined(lines); }},
        {"apply, one of many, names looked up from the profile root",
            [](const AppFolder& app, const std::string& path, SaveObserver& observer) {
                // With a state folder to list, the look beside the name is the root's.
                files::System::Native().StateFolder(true);
                const KeyIndex keys(app.config.Options);
                ProfileFilesReader reader(app.config.Options, keys, NativePath(ProfileRoot(app.config)));
                OptionStateList states(2);
                reader.Apply(path, states, observer);
                CHECK(TextOf(states, 2) == std::string("01"));
                CHECK(reader.ToReadAgain().empty());
            },
            [](const LineList& lines) { return Joined(lines); }},
        {"set",
            [&](const AppFolder&, const std::string& path, SaveObserver& observer) { CHECK(SetProfileFileKeys(path, table, turnOnA, observer).empty()); },
            [&](const LineList& lines) { return LiteralSet(Joined(lines), turnOnA); }},
        {"dry run",
            [&](const AppFolder&, const std::string& path, SaveObserver& observer) {
                IgnoredLines sink;
                CHECK(PreviewProfileFileKeys(path, table, turnOnA, sink, observer).empty());
            },
            [](const LineList& lines) { return Joined(lines); }},
        {"save",
            [](const AppFolder& app, const std::string&, SaveObserver& observer) { SaveProfile(app.config, "P", StatesFrom("11"), observer); },
            [&](const LineList& lines) { return LiteralSet(Joined(lines), {{"A", true}, {"B", true}}); }},
    };
    for (const bool besideFile : {true, false}) {
        for (const Opening& opening : openings) {
            CAPTURE(besideFile);
            CAPTURE(std::string(opening.name));
            AppFolder app({"A", "B"});
            // A state folder whose name is not ASCII, as a user's folder may be.
            const std::string stateHome = app.dir.Path() + "/st\xc3\xa1te \xc5\x81ukasz";
            SetStateHome(stateHome);
            app.AddProfile("P", Joined(old));
            const std::string path = app.ProfileFile("P");

            // The save got as far as its journal and the first bytes of the new content, over room
            // reserved past the old end for the new content's length.
            const std::string torn = "; new content\r\nA=\"1\"\r\nB=\"0\"\r\nthe" + Joined(old).substr(30) + std::string(40, '\0');
            WriteJournal(files::System::Native(), path, SideFilePrefix(files::System::Native(), path, besideFile), path,
                ContentDigest::Of(torn.size(), 0), "");
            WriteBytes(path, torn);
            REQUIRE(HasInterruptedSave(path));
            if (!besideFile)
                CHECK(EntriesOfUtf8Folder(stateHome + "/optswitch").size() == 1); // the journal, there

            NoticeRecorder recorder;
            opening.open(app, path, recorder);
            CHECK(ReadBytes(path) == opening.expected(old));
            CHECK(recorder.notices
                == Texts {"\"" + path + "\" was left half written by an interrupted save; its previous content has been put back"});
            CHECK(!HasInterruptedSave(path));
            CHECK(FolderEntries(app.appDir + "Profiles/P") == Texts {"P.PLR"});
            if (!besideFile)
                CHECK(EntriesOfUtf8Folder(stateHome + "/optswitch") == Texts {});
        }
    }
}

namespace {

// The path as the user's system writes it, from std::filesystem (UTF-8 on every system).
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The first bytes of a new content over room reserved past the old end.
const std::string TornBytes = std::string("; new content\r\nA=\"1\"\r\n") + std::string(4, '\0');

} // namespace

TEST_CASE("an interrupted in-place save is found and rolled back through every name of the file")
{
    const std::string old = "; old content\r\nA=\"0\"\r\n";
    struct OtherName {
        const char* name;
        // Makes another name of the profile file P and returns it; empty where the system cannot.
        std::function<std::string(const AppFolder& app)> make;
    };
    const OtherName otherNames[] = {
        {"a hard link in another profile's folder",
            [](const AppFolder& app) {
                MakeFolder(app.appDir + "Profiles/Q");
                std::filesystem::create_hard_link(PathOf(app.ProfileFile("P")), PathOf(app.ProfileFile("Q")));
                return app.ProfileFile("Q");
            }},
        {"the path with ./ and ../ in it",
            [](const AppFolder& app) { return SystemForm(app.appDir + "./Profiles/P/../P/P.PLR"); }},
        {"the path through a symlinked folder",
            [](const AppFolder& app) {
                std::error_code error;
                std::filesystem::create_directory_symlink(PathOf(app.appDir + "Profiles/P"), PathOf(app.appDir + "linked"), error);
                return error ? std::string() : SystemForm(app.appDir + "linked/P.PLR");
            }},
    };
    for (const OtherName& otherName : otherNames) {
        CAPTURE(std::string(otherName.name));
        AppFolder app({"A"});
        SetStateHome(app.dir.Path() + "/state");
        app.AddProfile("P", old);
        const std::string path = app.ProfileFile("P");
        const std::string other = otherName.make(app);
        if (other.empty()) {
            MESSAGE("skipped: this system makes no symlink here");
            continue;
        }

        // The save through P was cut off after its journal and the first bytes of the new content.
        WriteJournal(files::System::Native(), path, SideFilePrefix(files::System::Native(), path, false), path,
            ContentDigest::Of(TornBytes.size(), 0), "");
        WriteBytes(path, TornBytes);
        REQUIRE(ReadBytes(other) == TornBytes);
        CHECK(HasInterruptedSave(other));

        NoticeRecorder recorder;
        RecoverBeforeReading(other, recorder);
        CHECK(ReadBytes(path) == old);
        CHECK(recorder.notices
            == Texts {"\"" + other + "\" was left half written by an interrupted save; its previous content has been put back"});
        CHECK(!HasInterruptedSave(path));
        CHECK(!HasInterruptedSave(other));
        CHECK(EntriesOfUtf8Folder(app.dir.Path() + "/state/optswitch") == Texts {});
    }
}

TEST_CASE("profiles read many in one run see a journal in the state folder made before or during the run")
{
    const LineList old {"; old content", "A=\"0\"", "B=\"1\"", "the last line"};
    const std::string torn = "; new content\r\nA=\"1\"\r\nB=\"0\"\r\nthe" + Joined(old).substr(30) + std::string(40, '\0');
    AppFolder app({"A", "B"});
    SetStateHome(app.dir.Path() + "/state");
    app.AddProfile("P", Joined(old));
    app.AddProfile("Q", Joined(old));
    const std::string path = app.ProfileFile("P");
    files::System& system = files::System::Native();
    const KeyIndex keys(app.config.Options);

    SUBCASE("made before: found in the state folder's listing, where the name has no copy")
    {
        // A journal only in the state folder, as a save through another name of the file (a hard
        // link) or into a folder that takes no new file leaves it: only the listing can find it.
        WriteJournal(system, path, SideFilePrefix(system, path, false), path, ContentDigest::Of(torn.size(), 0), "");
        std::filesystem::remove(PathOf(JournalOf(SideFilePrefix(system, path, true))));
        WriteBytes(path, torn);
        REQUIRE(HasInterruptedSave(path));
        NoticeRecorder recorder;
        ProfileFilesReader reader(app.config.Options, keys);
        OptionStateList states(2);
        reader.Apply(path, states, recorder);
        CHECK(TextOf(states, 2) == std::string("01"));
        CHECK(ReadBytes(path) == Joined(old));
        CHECK(recorder.notices
            == Texts {"\"" + path + "\" was left half written by an interrupted save; its previous content has been put back"});
        CHECK(reader.ToReadAgain().empty());
    }
    SUBCASE("made during the run, after the profile was read: the profile is named to be read again")
    {
        system.StateFolder(true);
        ProfileFilesReader reader(app.config.Options, keys);
        OptionStateList states(2);
        reader.Apply(path, states);
        reader.Apply(app.ProfileFile("Q"), states);
        WriteJournal(system, path, SideFilePrefix(system, path, false), path, ContentDigest::Of(torn.size(), 0), "");
        // Where the state folder cannot be watched, each profile's look was made before its read.
        CHECK(reader.ToReadAgain() == (StateFolderIsWatched() ? std::vector<std::size_t> {0} : std::vector<std::size_t> {}));
    }
}

TEST_CASE("a recovery from another state folder removes the journal in the first, which would undo a later save")
{
    // The save through P (a hard link, so written in place and the file keeping its number) was cut
    // off with A written and B not; the user's state folder holds its journal, P's folder the copy.
    const std::string old = "; old content\r\nA=\"0\"\r\nB=\"0\"\r\n";
    const std::string saved = "; old content\r\nA=\"1\"\r\nB=\"1\"\r\n";
    const std::string torn = "; old content\r\nA=\"1\"\r\nB=\"0\"\r\n";
    const std::string later = "; old content\r\nA=\"0\"\r\nB=\"1\"\r\n"; // as torn a product of that save as `torn`
    AppFolder app({"A", "B"});
    const std::string firstHome = app.dir.Path() + "/state";
    const std::string otherHome = app.dir.Path() + "/elsewhere";
    SetStateHome(firstHome);
    app.AddProfile("P", old);
    const std::string path = app.ProfileFile("P");
    MakeFolder(app.appDir + "Profiles/Q");
    std::filesystem::create_hard_link(PathOf(path), PathOf(app.ProfileFile("Q")));
    const std::string savedFile = app.dir.Path() + "/new-content";
    WriteBytes(savedFile, saved);
    ContentDigest newContent;
    newContent.Add(saved.data(), saved.size());
    WriteJournal(files::System::Native(), path, SideFilePrefix(files::System::Native(), path, false), path, newContent, savedFile);
    WriteBytes(path, torn);

    // Opened from another state folder (another HOME or XDG_STATE_HOME): the copy beside P is found
    // and applied, and the journal in the first state folder goes with it.
    SetStateHome(otherHome);
    NoticeRecorder recovery;
    RecoverBeforeReading(path, recovery);
    CHECK(ReadBytes(path) == old);
    CHECK(recovery.notices.size() == 1);
    CHECK(EntriesOfUtf8Folder(firstHome + "/optswitch") == Texts {});

    // A later save from there, then an open from the first state folder: the save stays.
    CHECK(SetProfileFileKeys(path, TableOf({"A", "B"}), {{"B", true}}, recovery).empty());
    REQUIRE(ReadBytes(path) == later);
    SetStateHome(firstHome);
    NoticeRecorder reader;
    RecoverBeforeReading(path, reader);
    CHECK(reader.notices == Texts {});
    CHECK(ReadBytes(path) == later);
    CHECK(!HasInterruptedSave(app.ProfileFile("Q")));
}

TEST_CASE("a journal in the state folder made for another file that had the same number is left alone")
{
    // The file a journal was made for is gone and another file got its number: the journal is
    // found by that number, but it records a path that leads elsewhere (or nowhere), and the file
    // opened is not that path, so its content is not the other file's to put back.
    for (const bool recordedPathStays : {true, false}) {
        CAPTURE(recordedPathStays);
        AppFolder app({"A"});
        const std::string stateHome = app.dir.Path() + "/state";
        SetStateHome(stateHome);
        app.AddProfile("P", "; P's own content\r\nA=\"1\"\r\n");
        app.AddProfile("Gone", "; another file's old content\r\n");
        const std::string path = app.ProfileFile("P");
        const std::string gone = app.ProfileFile("Gone");
        const std::string recorded = Utf8(std::filesystem::absolute(PathOf(gone)).lexically_normal());
        WriteJournal(files::System::Native(), gone, SideFilePrefix(files::System::Native(), path, false), gone, ContentDigest(), "");
        if (!recordedPathStays)
            std::filesystem::remove(PathOf(gone));

        NoticeRecorder recorder;
        CHECK(!HasInterruptedSave(path));
        OptionStateList states(1);
        ApplyProfile(app.config, "P", states, recorder);
        CHECK(TextOf(states, 1) == std::string("1"));
        CHECK(ReadBytes(path) == "; P's own content\r\nA=\"1\"\r\n");
        const std::string folder = stateHome + SystemForm("\\optswitch\\");
        CHECK(recorder.notices
            == Texts {"A journal of an interrupted save of \"" + recorded + "\" was found in \"" + folder + "\" and left alone"});
        CHECK(EntriesOfUtf8Folder(stateHome + "/optswitch").size() == 1);
    }
}

TEST_CASE("a journal that cannot be trusted or does not fit the file is left alone, said so, and stops saves")
{
    const std::string old = "; old content\r\nA=\"0\"\r\n";
    const std::string saved = "; the save's new content\r\nA=\"1\"\r\n"; // what the interrupted save wrote
    const std::string torn = saved.substr(0, 20) + old.substr(20) + std::string(saved.size() - old.size(), '\0');
    const std::string later = "; another program's later content\r\nA=\"1\"\r\n";
    // As long as the old content, but a byte that the old and the new content share is changed.
    const std::string laterSameLength = std::string("#").append(old, 1);
    // Every byte the old and the new content share still in place, but a line added at the end.
    const std::string laterLonger = saved + "C=\"1\"\r\n";
    struct Case {
        const char* name;
        std::string file;                              // what the file holds when it is opened
        std::function<void(const std::string&)> plant; // changes the journal made by the save
        const char* why;                               // empty: the journal is dropped, the file kept
        bool ownership = false;                        // a case of the journal's owner or permissions
    };
    const Case cases[] = {
        {"garbage under the journal's name", torn, [](const std::string& journal) { WriteBytes(journal, "not a journal\n"); },
            "it is not a whole rollback journal of this program"},
        {"a journal cut short", torn,
            [](const std::string& journal) {
                const std::string bytes = ReadBytes(journal);
                WriteBytes(journal, bytes.substr(0, bytes.size() - 10));
            },
            "it is not a whole rollback journal of this program"},
        {"a journal that others may write", torn,
            [](const std::string& journal) {
                std::filesystem::permissions(PathOf(journal), std::filesystem::perms::others_write, std::filesystem::perm_options::add);
            },
            "other users may write it", true},
        {"another user's journal", torn, [](const std::string&) {}, "it belongs to another user", true},
        {"a stale journal: the file was written again since", later, [](const std::string&) {},
            "the file has changed since the save it was made for"},
        {"a stale journal: the file was written again since, to the old content's length", laterSameLength,
            [](const std::string&) {}, "the file has changed since the save it was made for"},
        {"a stale journal: a line added to the new content since", laterLonger, [](const std::string&) {},
            "the file has changed since the save it was made for"},
        {"the journal of a save that finished", saved, [](const std::string&) {}, ""},
    };
    const OptionTable table = TableOf({"A"});
    for (const Case& row : cases) {
        CAPTURE(std::string(row.name));
        if (row.ownership && !JournalOwnersChecked())
            continue;
        AppFolder app({"A"});
        SetStateHome(app.dir.Path() + "/state");
        app.AddProfile("P", old);
        const std::string path = app.ProfileFile("P");
        const std::string journal = JournalOf(SideFilePrefix(files::System::Native(), path, true));
        ContentDigest newContent;
        newContent.Add(saved.data(), saved.size());
        const std::string savedFile = app.dir.Path() + "/new-content";
        WriteBytes(savedFile, saved);
        WriteJournal(files::System::Native(), path, SideFilePrefix(files::System::Native(), path, true), path, newContent, savedFile);
        row.plant(journal);
        if (std::string(row.why) == "it belongs to another user" && !GiveFileAway(journal)) {
            MESSAGE("skipped: giving a file away needs the superuser");
            continue;
        }
        WriteBytes(path, row.file);

        const std::string message = std::string("The rollback journal \"") + journal + "\" was left alone: " + row.why
            + ". It was not applied to \"" + path
            + "\", which is not saved while it is there; it may hold a copy of the file from before an interrupted save. Remove it to save the file again";
        // A reader reads the file as it is, and is told.
        NoticeRecorder reader;
        OptionStateList states(1);
        ApplyProfile(app.config, "P", states, reader);
        CHECK(ReadBytes(path) == row.file);
        CHECK(reader.notices == (*row.why ? Texts {message} : Texts {}));
        if (!*row.why) {
            CHECK(!Exists(journal));
            continue;
        }
        CHECK(Exists(journal));
        // A save is refused with the same words, and writes nothing.
        NoticeRecorder saver;
        ExpectError([&] { SetProfileFileKeys(path, table, {{"A", false}}, saver); }, message);
        CHECK(ReadBytes(path) == row.file);
        // Once the user dealt with it (the file put right by hand, the journal removed), the file
        // saves again.
        std::filesystem::remove(PathOf(journal));
        WriteBytes(path, old);
        CHECK(SetProfileFileKeys(path, table, {{"A", false}}, saver).empty());
    }
}
