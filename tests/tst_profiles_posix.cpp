// SPDX-License-Identifier: MIT
// Profiles where POSIX file systems decide: symbolic links, error texts, FIFOs and devices,
// descriptors of live saves, permission bits, names that are not UTF-8.
#include "core/whole_file_save.h"
#include "child_process.h"
#include "core/key_index.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/errors.h"
#include "core/save/file_lock.h"
#include "core/system/file_lock_attempt.h"
#include "expect_error.h"
#include "profile_fixture.h"
#include "shown_values.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace optswitch;
using namespace profilefixture;
using namespace testfiles;

TEST_CASE("listing: folders holding their .PLR, links followed, sorted")
{
    AppFolder app({});
    app.AddProfile("beta", "");
    app.AddProfile("Alpha", "");
    app.AddProfile("gamma", "");
    MakeFolder(app.appDir + "Profiles/.hidden");
    MakeFolder(app.appDir + "Profiles/without-plr");
    WriteBytes(app.appDir + "Profiles/a-file.PLR", "");
    MakeFolder(app.appDir + "elsewhere");
    CHECK(::symlink((app.appDir + "elsewhere").c_str(), (app.appDir + "Profiles/Linked").c_str()) == 0);
    CHECK(::symlink("missing", (app.appDir + "Profiles/dangling").c_str()) == 0);
    CHECK(ListProfiles(app.config) == (Texts {"Alpha", "beta", "gamma", "Linked", "without-plr"}));
}

TEST_CASE("missing profile file")
{
    AppFolder app({"A"});
    MakeFolder(app.appDir + "Profiles/Empty");
    const std::string expected = "Cannot open file \"" + app.ProfileFile("Empty") + "\". No such file or directory";
    OptionStateList states = StatesFrom("1");
    ExpectError([&] { ApplyProfile(app.config, "Empty", states); }, expected);
    CHECK(TextOf(states, 1) == std::string("1"));
    ExpectError([&] { SaveProfile(app.config, "Empty", states); }, expected);
    CHECK(FolderEntries(app.appDir + "Profiles/Empty") == Texts {});
    // No profile listed: an empty name is refused before any file is looked at, so that a save
    // can never write "Profiles/.PLR".
    ExpectError([&] { ApplyProfile(app.config, "", states); }, "Invalid profile name \"\"");
    ExpectError([&] { SaveProfile(app.config, "", states); }, "Invalid profile name \"\"");
}

TEST_CASE("failed apply changes nothing")
{
    // A profile file that is a folder fails part-way through opening: no state moves.
    AppFolder app({"A", "B"});
    MakeFolder(app.ProfileFile("Odd"));
    OptionStateList states = StatesFrom("0-");
    ExpectError([&] { ApplyProfile(app.config, "Odd", states); },
        "Cannot open file \"" + app.ProfileFile("Odd") + "\". Is a directory");
    CHECK(TextOf(states, 2) == std::string("0-"));
    ExpectError([&] { SaveProfile(app.config, "Odd", states); },
        "Cannot open file \"" + app.ProfileFile("Odd") + "\". Is a directory");
}

// Opening a FIFO for reading waits for a writer: a profile file that is not a regular file is
// refused at once, both by apply and by save, and nothing is written through it.
TEST_CASE("a profile file that is not a regular file is refused")
{
    for (const std::string kind : {"fifo", "device"}) {
        INFO(std::string(kind == "fifo" ? "FIFO" : "symlink to a character device"));
        AppFolder app({"A"});
        MakeFolder(app.appDir + "Profiles/Odd");
        const std::string path = app.ProfileFile("Odd");
        if (kind == "fifo")
            CHECK(::mkfifo(path.c_str(), 0644) == 0);
        else
            CHECK(::symlink("/dev/null", path.c_str()) == 0);
        const std::string expected = "Cannot open file \"" + path + "\". Not a regular file";
        OptionStateList states = StatesFrom("1");
        ::alarm(20); // a blocked open ends the test instead of hanging it
        ExpectError([&] { ApplyProfile(app.config, "Odd", states); }, expected);
        ExpectError([&] { SaveProfile(app.config, "Odd", states); }, expected);
        ::alarm(0);
        CHECK(TextOf(states, 1) == std::string("1"));
        CHECK(FolderEntries(app.appDir + "Profiles/Odd") == Texts {"Odd.PLR"});
    }
}

// Temporary files beside the profile file: one that a live save is writing (marked in use)
// stays, one that a killed save left behind goes.
TEST_CASE("only abandoned temporary files are removed")
{
    AppFolder app({"A"});
    app.AddProfile("P", "A=\"0\"\n");
    const std::string folder = app.appDir + "Profiles/P/";
    WriteBytes(folder + ".P.PLR.optswitch-live01", "being written");
    WriteBytes(folder + ".P.PLR.optswitch-dead01", "left behind");
    const int live = ::open((folder + ".P.PLR.optswitch-live01").c_str(), O_RDWR);
    CHECK(live >= 0);
    files::MarkInUse(live);
    SaveProfile(app.config, "P", StatesFrom("1"));
    CHECK(FolderEntries(folder) == (Texts {".P.PLR.optswitch-live01", "P.PLR"}));
    CHECK(ReadBytes(app.ProfileFile("P")) == std::string("A=\"1\"\n"));
    ::close(live);
    SaveProfile(app.config, "P", StatesFrom("0"));
    CHECK(FolderEntries(folder) == Texts {"P.PLR"});
}

TEST_CASE("a read-only profile is refused")
{
    AppFolder app({"A"});
    app.AddProfile("Locked", "A=\"0\"\n");
    ::chmod(app.ProfileFile("Locked").c_str(), 0444);
    ExpectError([&] { SaveProfile(app.config, "Locked", StatesFrom("1")); },
        "Cannot create file \"" + app.ProfileFile("Locked") + "\". Permission denied");
    CHECK(ReadBytes(app.ProfileFile("Locked")) == std::string("A=\"0\"\n"));
}

TEST_CASE("a name that is not UTF-8 opens and saves")
{
    AppFolder app({"A"});
    const std::string name = "Profil \xe9\xff";
    app.AddProfile(name, "A=\"1\"\n");
    CHECK(ListProfiles(app.config) == Texts {name});
    OptionStateList states(1);
    ApplyProfile(app.config, name, states);
    states.SetOff(0);
    SaveProfile(app.config, name, states);
    CHECK(ReadBytes(app.ProfileFile(name)) == std::string("A=\"0\"\n"));
}

TEST_CASE("a lock taken on a file that another program replaced meanwhile is not the path's lock")
{
    // Between this program's open and its lock, a save by rename puts another file under the path:
    // the lock then holds the old file, which no name leads to, and another save would lock the
    // new one. The lock must tell, so that the file is opened again.
    AppFolder app({});
    app.AddProfile("P", "A=\"0\"\n");
    const std::string path = app.ProfileFile("P");
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    REQUIRE(opened);
    WriteBytes(path + ".new", "A=\"1\"\n");
    REQUIRE(std::rename((path + ".new").c_str(), path.c_str()) == 0);
    CHECK(files::TryLock(opened, path) == files::TryLockResult::Replaced);
    std::fclose(opened);
    std::FILE* again = std::fopen(path.c_str(), "rb");
    REQUIRE(again);
    CHECK(files::TryLock(again, path) == files::TryLockResult::Locked);
    std::fclose(again);
}

// A run over many profiles reads each from the profile root through a bare descriptor: every one
// is closed again, or a run over more profiles than the process may hold open would fail part-way.
TEST_CASE("many profiles read from the profile root, more than the process may hold open")
{
    constexpr int Profiles = 300;
    AppFolder app({"A", "B"});
    for (int i = 0; i < Profiles; ++i)
        app.AddProfile("P" + std::to_string(i), std::string(i % 2 ? "A=\"1\"\r\n" : "A=\"0\"\r\n") + "B=\"1\"");
    const auto outcome = childprocess::Run([&](const auto& say) {
        const rlimit limit {64, 64};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const KeyIndex keys(app.config.Options);
        ProfileFilesReader reader(app.config.Options, keys, NativePath(ProfileRoot(app.config)));
        std::string states;
        for (int i = 0; i < Profiles; ++i) {
            OptionStateList read(2);
            try {
                reader.Apply(app.ProfileFile("P" + std::to_string(i)), read);
            } catch (const Error& error) {
                say(Describe(error));
                return 1;
            }
            states += TextOf(read, 2) + " ";
        }
        say(states);
        return 0;
    });
    CHECK(outcome.status == 0);
    std::string expected;
    for (int i = 0; i < Profiles; ++i)
        expected += i % 2 ? "11 " : "01 ";
    CHECK(outcome.output == expected);
}
