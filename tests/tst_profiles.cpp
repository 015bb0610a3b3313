// SPDX-License-Identifier: MIT
#include "core/fields.h"
#include "core/line_list.h"
#include "core/whole_file_save.h"
#include "core/save/file_lock.h"
#include "core/errors.h"
#include "system_differences.h"
#include "expect_error.h"
#include "literal_rules.h"
#include "profile_fixture.h"
#include "save_cases.h"
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace optswitch;
using namespace profilefixture;
using namespace testfiles;

namespace {

// Up to three bytes that the field rules skip around a key: every byte up to 32 but the two line
// breaks, NUL, tab and the other control bytes as well as the space.
std::string Blanks(std::mt19937& random)
{
    static const std::string pool("   \t\t\0\x01\x0b\x0c\x1b\x1f", 12);
    std::string blanks;
    for (auto count = random() % 4; count > 0; --count)
        blanks += pool[random() % pool.size()];
    return blanks;
}

struct ApplyRow {
    const char* name;
    std::string profile;
    Texts keys;
    std::string before;
    std::string after;
};

struct SlotsWithLineRow {
    const char* name;
    std::string profile;
    Texts keys;
    std::string withLine;
};

} // namespace

TEST_CASE("the listing uses the root as a folder")
{
    // A root without a trailing separator is still a folder, never a name prefix within the
    // application folder.
    AppFolder app({}, "ROOT=\"Pro\"");
    MakeFolder(app.appDir + "Profiles");
    MakeFolder(app.appDir + "Projects");
    MakeFolder(app.appDir + "Other");
    MakeFolder(app.appDir + "Pro/Anna");
    CHECK(ListProfiles(app.config) == (Texts {"Anna"}));

    AppFolder none({}, "ROOT=\"NoSuchFolder\\\"");
    CHECK(ListProfiles(none.config) == Texts {});

    // No ROOT line: the profiles are the folders beside the program.
    AppFolder bare({}, "");
    MakeFolder(bare.appDir + "P1");
    CHECK(ListProfiles(bare.config) == Texts {"P1"});
    CHECK(ProfileFilePath(bare.config, "P1") == SystemForm(bare.appDir + "P1\\P1.PLR"));
}

TEST_CASE("apply")
{
    const ApplyRow rows[] = {
        {"on, off and missing", "A=\"1\"\r\nB=\"0\"\r\n", {"A", "B", "C"}, "---", "10-"},
        {"only \"1\" is on", "A=\"2\"\nB=\" 1\"\nC=\"\"\nD=\"1 \"\nE=\"1\"", {"A", "B", "C", "D", "E"}, "11111", "00001"},
        {"a value's closing quote may be missing", "A=\"1\nB=\"10\"\nC=\"1", {"A", "B", "C"}, "---", "101"},
        {"missing line keeps the earlier state", "A=\"0\"", {"A", "B"}, "11", "01"},
        {"the last of several lines wins", "A=\"1\"\nA=\"0\"\nB=\"0\"\nB=\"1\"", {"A", "B"}, "--", "01"},
        {"letter case differs: no match", "a=\"1\"\nAUTO=\"1\"", {"A", "Auto"}, "--", "--"},
        {"option key with outer space never matches", "A=\"1\"\n A =\"1\"", {" A", "A "}, "--", "--"},
        {"bare key line reads as off", "A\nB=1", {"A", "B"}, "11", "00"},
        {"trailing comment and spaces around =", "  A  =  \"1\" ; on\n", {"A"}, "-", "1"},
        {"duplicate option keys both follow the file", "A=\"1\"", {"A", "A"}, "--", "11"},
        {"no options", "A=\"1\"", {}, "", ""},
        {"tab and control bytes before a key", "\tA=\"1\"\n\x01\x1f B=\"1\"\n\x0b\x0c"
                                               "C=\"0\"",
            {"A", "B", "C"}, "0-1", "110"},
        {"NUL and ESC around a key", std::string("\0A\x1b=\"1\"\n", 8), {"A"}, "-", "1"},
        {"a byte above 32 is part of the key", "\x7f"
                                               "A=\"1\"\n\xa0"
                                               "B=\"1\"",
            {"A", "B"}, "--", "--"},
        {"CR LF breaks", "Sound=\"1\"\r\nMusic=\"0\"\r\n", {"Sound", "Music", "Extra"}, "---", "10-"},
        {"the last line wins, LF breaks", "Sound=\"1\"\nSound=\"0\"\nExtra=\"1\"", {"Sound", "Music", "Extra"}, "---", "0-1"},
        {"only 1 is on, CR breaks", "Sound=\" 1\"\rMusic=\"2\"\rExtra=\"\"", {"Sound", "Music", "Extra"}, "---", "000"},
        {"letter case matters", "sound=\"1\"\r\nMUSIC=\"1\"\r\n", {"Sound", "Music", "Extra"}, "---", "---"},
        {"a key alone is off", "Sound\r\n", {"Sound", "Music", "Extra"}, "---", "0--"},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        AppFolder app(row.keys);
        app.AddProfile("P", row.profile);
        OptionStateList states = StatesFrom(row.before);
        ApplyProfile(app.config, "P", states);
        CHECK(TextOf(states, static_cast<int>(row.keys.size())) == row.after);
    }
}

// The apply tells which slots its file had a line for, whatever state they held before.
TEST_CASE("apply tells which slots have a line")
{
    const SlotsWithLineRow rows[] = {
        {"on, off and missing", "A=\"1\"\r\nB=\"0\"\r\n", {"A", "B", "C"}, "110"},
        {"bare key and odd value are lines", "A\nB=2", {"A", "B"}, "11"},
        {"shared key: every slot of it", "A=\"0\"", {"A", "B", "A"}, "101"},
        {"letter case and outer space differ", "a=\"1\"\n A=\"1\"", {"a ", " A"}, "00"},
        {"empty file", "", {"A"}, "0"},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        AppFolder app(row.keys);
        app.AddProfile("P", row.profile);
        OptionStateList states = StatesFrom(std::string(row.keys.size(), '1'));
        const SlotsWithLine found = ApplyProfile(app.config, "P", states);
        std::string text;
        for (const bool has : found)
            text += has ? '1' : '0';
        CHECK(text == row.withLine);
    }
}

// Each slot keeps its own state, whatever its neighbours in the list hold: every slot of a full
// list is set in a pattern that changes each one twice, then read back; a slot past the list's
// size is refused.
TEST_CASE("a state list keeps every slot apart")
{
    for (const int count : {1, 4, 5, OptionTable::Capacity}) {
        INFO(count);
        OptionStateList states(count);
        std::string expected;
        for (int slot = 0; slot < count; ++slot) {
            CHECK(states.StateOf(slot) == OptionStateList::State::None);
            states.SetOn(slot);
            states.SetOff(slot);
            if (slot % 3 == 0)
                states.SetOn(slot);
            expected += slot % 3 == 0 ? '1' : '0';
        }
        CHECK(TextOf(states, count) == expected);
        CHECK_THROWS_AS(states.SetOn(count), std::out_of_range);
        CHECK_THROWS_AS(states.StateOf(-1), std::out_of_range);
    }
    CHECK_THROWS_AS(OptionStateList(OptionTable::Capacity + 1), std::length_error);
}

TEST_CASE("save")
{
    const auto& rows = savecases::SaveCases();
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        AppFolder app(row.keys);
        app.AddProfile("P", row.profile);
        SaveProfile(app.config, "P", StatesFrom(row.states));
        CHECK(ReadBytes(app.ProfileFile("P")) == row.saved);
        CHECK(FolderEntries(app.appDir + "Profiles/P") == Texts {"P.PLR"});
    }
}

// Random files of lines in many shapes against random option tables with shared keys: the
// linear apply and save agree with the literal nested loops on every one.
TEST_CASE("apply and save agree with the literal loops")
{
    std::mt19937 random(12345);
    const Texts keyPool {"A", "B", "C", " A", "A ", "a", "Long Key", ""};
    const Texts shapes {"=\"1\"", "=\"0\"", "=\"\"", "=\"1", "=1", "", "  =  \"1\" ; c", "=\" 1\"", "=\"1\"\"", "=x\"1\""};
    for (int round = 0; round < 300; ++round) {
        const int optionCount = static_cast<int>(random() % 6);
        const OptionTable table = TableOf(DrawKeys(random, keyPool, optionCount));
        const LineList lines = DrawLines(random, [&] {
            return Blanks(random) + keyPool[random() % keyPool.size()] + Blanks(random) + shapes[random() % shapes.size()];
        });

        TempFolder dir;
        const std::string path = dir.Path() + "/p.PLR";
        WriteBytes(path, Joined(lines));

        std::string initial;
        for (int i = 0; i < optionCount; ++i)
            initial += "-01"[random() % 3];
        OptionStateList ours = StatesFrom(initial);
        OptionStateList literal = StatesFrom(initial);
        ApplyProfileFile(path, table, ours);
        LiteralApply(lines, table, literal);
        CHECK(TextOf(ours, optionCount) == TextOf(literal, optionCount));

        std::string chosen;
        for (int i = 0; i < optionCount; ++i)
            chosen += "-01"[random() % 3];
        const OptionStateList states = StatesFrom(chosen);
        const std::string before = ReadBytes(path);
        SaveProfileFile(path, table, states);
        CHECK(ReadBytes(path) == LiteralSave(before, table, states));
    }
}

// Lines of several megabytes, an option line among them, pass through whole.
TEST_CASE("huge lines")
{
    AppFolder app({"A", "B"});
    const std::string huge(6 * 1024 * 1024, 'x');
    const std::string hugeOption = "B=\"1\"" + std::string(3 * 1024 * 1024, ' ') + "; padded";
    app.AddProfile("P", huge + "\nA=\"1\"\n" + hugeOption + "\r" + huge);
    OptionStateList states(2);
    ApplyProfile(app.config, "P", states);
    CHECK(TextOf(states, 2) == std::string("11"));
    states.SetOff(0);
    SaveProfile(app.config, "P", states);
    CHECK(ReadBytes(app.ProfileFile("P")) == huge + "\nA=\"0\"\n" + hugeOption + "\r" + huge);
}

// A file many times the size of the read buffer, option lines spread through it in every
// break style: the save agrees with the literal rewrite, byte for byte.
TEST_CASE("large file agrees with the literal loops")
{
    const Texts keys {"A", "B", "C"};
    const OptionTable table = TableOf(keys);
    // The lines are kept as they are made: the reference does not come from the reader under test.
    std::string bytes;
    LineList original;
    const char* breaks[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 40000; ++i) {
        if (i % 997 == 0)
            original.push_back(keys[i % 3] + "=\"" + std::to_string(i % 2) + "\"");
        else
            original.push_back("Line" + std::to_string(i) + "=\"some value\"");
        bytes += original.back() + breaks[(i / 5000) % 3];
    }
    TempFolder dir;
    const std::string path = dir.Path() + "/big.PLR";
    WriteBytes(path, bytes);
    const OptionStateList states = StatesFrom("10-");
    SaveProfileFile(path, table, states);
    CHECK(ReadBytes(path) == LiteralSave(bytes, table, states));
}

TEST_CASE("two profiles in turn")
{
    AppFolder app({"A", "B"});
    app.AddProfile("First", "A=\"1\"\r\nB=\"1\"\r\n");
    app.AddProfile("Second", "A=\"0\"\r\n");
    OptionStateList states(2);
    ApplyProfile(app.config, "First", states);
    ApplyProfile(app.config, "Second", states);
    CHECK(TextOf(states, 2) == std::string("01"));
    SaveProfile(app.config, "Second", states);
    CHECK(ReadBytes(app.ProfileFile("Second")) == std::string("A=\"0\"\r\n"));
}

// Another save holds the file's lock: a save waits its turn and goes on once the lock is let
// go, or gives up with a clear error after a few seconds, the file untouched.
TEST_CASE("a save waits for the file's lock")
{
    AppFolder app({"A"});
    app.AddProfile("P", "A=\"0\"\n");
    const std::string path = app.ProfileFile("P");
    {
        const FileLock held(path);
        ExpectError([&] { SaveProfile(app.config, "P", StatesFrom("1")); },
            "Cannot create file \"" + path + "\". Another program is saving this file");
    }
    CHECK(ReadBytes(path) == std::string("A=\"0\"\n"));
    CHECK(FolderEntries(app.appDir + "Profiles/P") == Texts {"P.PLR"});

    std::atomic<bool> locked = false;
    std::thread other([&] {
        const FileLock held(path);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WriteBytes(path, "# written under the lock\nA=\"0\"\n");
    });
    while (!locked)
        std::this_thread::yield();
    SaveProfile(app.config, "P", StatesFrom("1"));
    other.join();
    CHECK(ReadBytes(path) == std::string("# written under the lock\nA=\"1\"\n"));
}

namespace {

// Captures what a lock wait tells the user and counts the observer's waiting calls.
struct WaitRecorder final : SaveObserver {
    std::mutex guard;
    Texts notices;
    std::atomic<int> hookCalls = 0;

    void Notice(const std::string& text) override
    {
        const std::lock_guard<std::mutex> lock(guard);
        notices.push_back(text);
    }
    void Waiting(std::chrono::milliseconds) override { ++hookCalls; }
};

} // namespace

// Another save holds the lock and its temporary file grows for a second and a half: a lock with a
// patience of half a second waits for it all that time, and says so once after a second. When the
// holder lets go, the lock is taken; when the holder stops writing but keeps the lock, the wait
// gives up one patience later with the clear error.
TEST_CASE("the lock waits as long as the holder's save makes progress")
{
    using namespace std::chrono;
    constexpr milliseconds patience {500};
    constexpr int growthSteps = 30; // one every 50 ms
    AppFolder app({"A"});
    app.AddProfile("P", "A=\"0\"\n");
    const std::string path = app.ProfileFile("P");
    const std::string temporary = SystemForm(app.appDir + "Profiles\\P\\.P.PLR.optswitch-Abc123");
    const std::string waitingNotice = "Waiting for another program to finish saving \"" + path + "\" ...";

    for (const bool holderLetsGo : {true, false}) {
        CAPTURE(holderLetsGo);
        WaitRecorder recorder;
        std::atomic<bool> locked = false, release = false;
        std::thread holder([&] {
            const FileLock held(path);
            locked = true;
            for (int step = 1; step <= growthSteps; ++step) {
                WriteBytes(temporary, std::string(static_cast<std::size_t>(step) * 1000, 'x'));
                std::this_thread::sleep_for(milliseconds(50));
            }
            while (!holderLetsGo && !release)
                std::this_thread::sleep_for(milliseconds(10));
        });
        while (!locked)
            std::this_thread::yield();
        const auto start = steady_clock::now();
        std::string error;
        try {
            const FileLock lock(path, recorder, files::System::Native(), patience);
        } catch (const Error& e) {
            error = e.what();
        }
        const auto waited = duration_cast<milliseconds>(steady_clock::now() - start);
        release = true;
        holder.join();
        CHECK(error == (holderLetsGo ? std::string() : "Cannot create file \"" + path + "\". Another program is saving this file"));
        INFO("waited " << waited.count() << " ms");
        CHECK(waited >= milliseconds(growthSteps * 50) - milliseconds(100));
        CHECK(waited < milliseconds(growthSteps * 50) + patience * 8);
        CHECK(recorder.notices == Texts {waitingNotice});
        CHECK(recorder.hookCalls > 10);
    }
    CHECK(ReadBytes(path) == std::string("A=\"0\"\n"));
}

TEST_CASE("a Windows-style root works")
{
    AppFolder app({"A"}, "ROOT=\"Data\\Profiles\\\"");
    MakeFolder(app.appDir + "Data/Profiles/P");
    WriteBytes(app.appDir + "Data/Profiles/P/P.PLR", "A=\"1\"");
    CHECK(ListProfiles(app.config) == Texts {"P"});
    OptionStateList states(1);
    ApplyProfile(app.config, "P", states);
    CHECK(states.IsOn(0));
}

TEST_CASE("names that leave the root are refused")
{
    for (const std::string& name : {std::string(".."), std::string("."), std::string("../App"), std::string("..\\App"),
             std::string("/etc"), std::string("P\0x", 3)}) {
        INFO(name);
        AppFolder app({"A"});
        // A profile file the name would reach if it were taken as a path.
        MakeFolder(app.appDir + "App");
        WriteBytes(app.appDir + "App/App.PLR", "A=\"0\"\n");
        MakeFolder(app.appDir + "Profiles");
        WriteBytes(app.appDir + "Profiles/...PLR", "A=\"0\"\n");
        OptionStateList states = StatesFrom("1");
        std::string shown = name;
        if (const auto nul = shown.find('\0'); nul != std::string::npos)
            shown.replace(nul, 1, "\\0");
        ExpectError([&] { SaveProfile(app.config, name, states); }, "Invalid profile name \"" + shown + "\"");
        ExpectError([&] { ApplyProfile(app.config, name, states); }, "Invalid profile name \"" + shown + "\"");
        CHECK(ReadBytes(app.appDir + "App/App.PLR") == std::string("A=\"0\"\n"));
        CHECK(TextOf(states, 1) == std::string("1"));
    }
}

TEST_CASE("a missing profile file is the open error, and the save makes none")
{
    AppFolder app({"Sound", "Music", "Extra"});
    MakeFolder(app.appDir + "Profiles/Gamma");
    const std::string path = app.ProfileFile("Gamma");
    const std::string expected = "Cannot open file \"" + path + "\". " + NoSuchFileReason();
    OptionStateList states = StatesFrom("10-");
    ExpectError([&] { ApplyProfile(app.config, "Gamma", states); }, expected);
    ExpectError([&] { SaveProfile(app.config, "Gamma", states); }, expected);
    CHECK(!Exists(path));
}
