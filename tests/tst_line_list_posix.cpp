// SPDX-License-Identifier: MIT
// Loading and saving lines where POSIX file systems decide: error texts, permission bits, links,
// file size limits and folders that cannot take a new file.
#include "child_process.h"
#include "core/line_list.h"
#include "core/errors.h"
#include "expect_error.h"
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace optswitch;
using namespace testfiles;

namespace {

// Returns the permission bits of path, setuid, setgid and sticky included; the mask drops the
// file-type bits of st_mode.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// compare limits the text to prefix.size() bytes, so a text shorter than the prefix compares
// unequal and gives false.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST_CASE("load errors")
{
    TempFolder dir;
    // The message is the path in quotes followed by the system's text for the error.
    ExpectError([&] { LoadLineList(dir.File("missing.txt")); },
        "Cannot open file \"" + dir.File("missing.txt") + "\". No such file or directory");
    MakeFolder(dir.File("a-folder"));
    ExpectError([&] { LoadLineList(dir.File("a-folder")); }, "Cannot open file \"" + dir.File("a-folder") + "\". Is a directory");
}

TEST_CASE("a save keeps the permission bits")
{
    TempFolder dir;
    for (const unsigned mode : {0600u, 0640u, 0755u}) {
        INFO("mode " << mode);
        const std::string path = dir.File("mode.txt");
        WriteBytes(path, "x\n");
        ::chmod(path.c_str(), mode);
        SaveLineList(path, {"y"});
        CHECK(ModeOf(path) == mode);
        CHECK(ReadBytes(path) == "y\r\n");
    }
}

TEST_CASE("a save through a symbolic link keeps the link")
{
    TempFolder folder;
    const std::string base = folder.Path();
    MakeFolder(base + "/real");
    WriteBytes(base + "/real/target.txt", "old\n");
    CHECK(::symlink("real/target.txt", (base + "/link.txt").c_str()) == 0);
    SaveLineList(base + "/link.txt", {"new"});
    // The save writes through to the target while the link stays a link, and leaves nothing else
    // in the target's folder.
    CHECK(std::filesystem::is_symlink(base + "/link.txt"));
    CHECK(ReadBytes(base + "/real/target.txt") == "new\r\n");
    CHECK(FolderEntries(base + "/real") == std::vector<std::string> {"target.txt"});
}

TEST_CASE("a read-only file is refused")
{
    TempFolder dir;
    const std::string path = dir.File("readonly.txt");
    WriteBytes(path, "keep me\n");
    ::chmod(path.c_str(), 0444);
    // Mode 0444 makes the save fail with a permission error, and the old bytes must stay as they
    // were.
    ExpectError([&] { SaveLineList(path, {"lost"}); }, "Cannot create file \"" + path + "\". Permission denied");
    CHECK(ReadBytes(path) == "keep me\n");
}

TEST_CASE("a folder in place of the file is refused")
{
    TempFolder dir;
    MakeFolder(dir.File("not-a-file"));
    ExpectError([&] { SaveLineList(dir.File("not-a-file"), {"x"}); },
        "Cannot create file \"" + dir.File("not-a-file") + "\". Is a directory");
}

TEST_CASE("a missing folder is a create error")
{
    TempFolder dir;
    const std::string path = dir.File("no-such-folder/file.txt");
    try {
        SaveLineList(path, {"x"});
        FAIL_CHECK("saved into a missing folder");
    } catch (const Error& error) {
        INFO(std::string(error.what()));
        // Only the prefix is checked, since the system's text after it is not pinned down here.
        CHECK(StartsWith(error.what(), "Cannot create file \"" + path + "\". "));
    }
}

// The disk fills part-way through the write: the save fails and the old file stays whole.
TEST_CASE("a failed write leaves the old file")
{
    TempFolder folder;
    const std::string base = folder.Path();
    const std::string path = base + "/big.txt";
    const std::string old = "the old content\r\n";
    WriteBytes(path, old);
    const auto outcome = childprocess::Run([&](const auto& say) {
        // A 100,000-byte file size limit, set inside the child so the test process keeps its own;
        // the save needs 10,000 lines of 100 bytes plus CR LF, 1,020,000 bytes, so its write fails
        // part-way.
        const rlimit limit {100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveLineList(path, LineList(10000, std::string(100, 'n')));
        } catch (const Error& error) {
            say(Describe(error));
            // Status 0 means the save threw and its description was sent back; 1 means it went
            // through despite the limit.
            return 0;
        }
        return 1;
    });
    CHECK(outcome.status == 0);
    CHECK(outcome.output == "Stream write error (" + path + ": File too large)");
    // The old file is whole and no partial or temporary file is left beside it.
    CHECK(ReadBytes(path) == old);
    CHECK(FolderEntries(base) == std::vector<std::string> {"big.txt"});
}

// A folder that cannot take a temporary file: a writable file in it is written in place,
// a new file cannot be made. Run as an ordinary user, since the superuser ignores both.
TEST_CASE("a read-only folder")
{
    TempFolder folder;
    const std::string base = folder.Path();
    const std::string path = base + "/file.txt";
    WriteBytes(path, "old\n");
    // The side files of an in-place save go to the user's own state folder.
    TempFolder stateHome;
    const std::string state = stateHome.Path();
    for (const auto& owned : {base, path, state})
        CHECK((::chown(owned.c_str(), childprocess::NobodyId, childprocess::NobodyId) == 0 || ::geteuid() != 0));
    const auto outcome = childprocess::Run([&](const auto& say) {
        // As root the child drops to nobody, group first, since after setuid it could no longer
        // change its group; statuses 2 and 3 tell the setup failures apart.
        if (::geteuid() == 0 && (::setgid(childprocess::NobodyId) != 0 || ::setuid(childprocess::NobodyId) != 0))
            return 2;
        // The folder is made read-only, and XDG_STATE_HOME points the side files at the state
        // folder.
        if (::chmod(base.c_str(), 0555) != 0 || ::setenv("XDG_STATE_HOME", state.c_str(), 1) != 0)
            return 3;
        SaveLineList(path, {"new", "lines"});
        try {
            SaveLineList(base + "/new.txt", {"x"});
        } catch (const Error& error) {
            say(error.what());
        }
        return 0;
    });
    ::chmod(base.c_str(), 0755);
    CHECK(outcome.status == 0);
    CHECK(ReadBytes(path) == "new\r\nlines\r\n");
    INFO(outcome.output);
    CHECK(StartsWith(outcome.output, "Cannot create file \"" + base + "/new.txt\". "));
    // Neither save left a file in the read-only folder besides file.txt.
    CHECK(FolderEntries(base) == std::vector<std::string> {"file.txt"});
}
