// SPDX-License-Identifier: MIT
// The set where POSIX file systems decide: error texts, folders that cannot take a new file.
#include "child_process.h"
#include "core/profile_store.h"
#include "expect_error.h"
#include "file_identity.h"
#include "literal_rules.h"
#include "profile_fixture.h"
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace optswitch;
using namespace profilefixture;
using namespace testfiles;

TEST_CASE("set errors")
{
    TempFolder dir;
    const std::string path = dir.File("errors.PLR");
    WriteBytes(path, "A=\"0\"\n");
    ExpectError([&] { SetProfileFileKeys(path, TableOf({"A"}), {{"B", true}}); }, "Unknown option \"B\"");
    ExpectError([&] { SetProfileFileKeys(dir.File("absent.PLR"), TableOf({"A"}), {{"A", true}}); },
        "Cannot open file \"" + dir.File("absent.PLR") + "\". No such file or directory");
    CHECK(ReadBytes(path) == std::string("A=\"0\"\n"));
    CHECK(!Exists(dir.File("absent.PLR")));
}

// A folder that cannot take a temporary file, with writable files in it: the set writes in
// place, with the same result, and still writes nothing when a changed key has no line. Run
// as an ordinary user, since the superuser ignores the folder's permissions.
TEST_CASE("a read-only folder: written in place")
{
    TempFolder folder;
    const std::string base = folder.Path();
    const std::string changed = base + "/changed.PLR", refused = base + "/refused.PLR";
    const LineList lines {"B=\"1\"", "A = \"0\" ; c", "B=\"0\"", "B=\"1\"", "other"};
    WriteBytes(changed, Joined(lines, "\n"));
    WriteBytes(refused, "B=\"1\"\n");
    const std::string identity = FileIdentity(changed);
    // The side files of an in-place save go to the user's own state folder.
    TempFolder stateHome;
    const std::string state = stateHome.Path();
    for (const auto& path : {base, changed, refused, state})
        CHECK((::chown(path.c_str(), childprocess::NobodyId, childprocess::NobodyId) == 0 || ::geteuid() != 0));
    const OptionTable table = TableOf({"A", "B"});
    const auto outcome = childprocess::Run([&](const auto& say) {
        if (::geteuid() == 0 && (::setgid(childprocess::NobodyId) != 0 || ::setuid(childprocess::NobodyId) != 0))
            return 2;
        if (::chmod(base.c_str(), 0555) != 0 || ::setenv("XDG_STATE_HOME", state.c_str(), 1) != 0)
            return 3;
        if (!SetProfileFileKeys(changed, table, {{"A", true}}).empty())
            return 4;
        for (const auto& key : SetProfileFileKeys(refused, table, {{"A", true}}))
            say(key);
        return 0;
    });
    ::chmod(base.c_str(), 0755);
    CHECK(outcome.status == 0);
    CHECK(outcome.output == std::string("A"));
    CHECK(ReadBytes(changed) == LiteralSet(Joined(lines, "\n"), {{"A", true}}));
    CHECK(FileIdentity(changed) == identity);
    CHECK(ReadBytes(refused) == std::string("B=\"1\"\n"));
    CHECK(FolderEntries(base) == (Texts {"changed.PLR", "refused.PLR"}));
    CHECK(FolderEntries(state + "/optswitch") == Texts {}); // no journal or side file is left
}
