// SPDX-License-Identifier: MIT
// The core where the systems differ most, on real files: profile roots in every form of path,
// names in every script, names that leave the root (on Windows also devices and streams), a reader
// holding the file, read-only files, UTF-8 and UTF-16; on Windows also long paths, busy files,
// names in the ANSI code page and a half-finished replacement. Built for Linux and for Windows,
// where it runs under Wine.
#include "expect_error.h"
#include "hex_units.h"
#include "shown_values.h"

#include <doctest/doctest.h>

#include "core/config.h"
#include "core/fields.h"
#include "core/line_list.h"
#include "core/wide_text.h"
#include "core/whole_file_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "core/system/half_replacement_windows.h"
#include "core/system/system.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace optswitch;
namespace fs = std::filesystem;

namespace {

// A literal's bytes, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

// Fixture paths are built with std::filesystem, not with the code under test: UTF-8 bytes on
// Windows, the bytes as they are on POSIX.
fs::path PathOf(const std::string& bytes)
{
#ifdef _WIN32
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
#else
    return fs::path(bytes);
#endif
}

std::string BytesOf(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(PathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PathOf(folder)))
        names.push_back(BytesOf(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void MakeReadOnly(const std::string& path, bool readOnly)
{
#ifdef _WIN32
    const std::wstring name = PathOf(path).wstring();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    SetFileAttributesW(name.c_str(), readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY));
#else
    ::chmod(path.c_str(), readOnly ? 0444 : 0644);
#endif
}

#ifdef _WIN32
// Closes a handle however the test ends: an open file would keep its folder from being removed.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { CloseHandle(handle); }
};
#endif

// A fresh folder of the test's own, ending in the separator; removed at the end.
class Folder {
public:
    Folder()
    {
        static int counter = 0;
#ifdef _WIN32
        const auto process = GetCurrentProcessId();
#else
        const auto process = ::getpid();
#endif
        path_ = fs::temp_directory_path() / ("optswitch-driver-" + std::to_string(process) + "-" + std::to_string(++counter));
        fs::create_directories(path_);
    }
    ~Folder()
    {
        // Whatever a failed test left behind, removing the folder never throws.
        std::error_code ignored;
        for (fs::recursive_directory_iterator entry(path_, ignored), end; !ignored && entry != end; entry.increment(ignored)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
            SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        }
        fs::remove_all(path_, ignored);
    }
    // The folder as the program writes it: UTF-8 bytes ending in the system's separator.
    std::string Path() const
    {
        return BytesOf(path_) + static_cast<char>(fs::path::preferred_separator);
    }
    std::string Make(const std::string& relative) const
    {
        fs::create_directories(PathOf(Path() + relative));
        return Path() + relative;
    }

private:
    fs::path path_;
};

const std::string OptionsConfig = "OPTION=\"Sound,Hang\"\r\nOPTION=\"Music,Zene\"\r\nOPTION=\"Extra,Csak Alpha\"\r\n";

struct NoRows : OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

Configuration Configure(const std::string& appDir, const std::string& root)
{
    WriteBytes(appDir + "config.ini", "ROOT=\"" + root + "\"\r\n" + OptionsConfig);
    Configuration config;
    LoadConfiguration(config, appDir);
    NoRows rows;
    ScanConfiguration(config, rows);
    return config;
}

// A program folder with a profile root "Profiles" holding one profile, `name`, whose file holds
// `bytes`.
struct OneProfile {
    Folder folder;
    Configuration config;
    std::string file;
    OneProfile(const std::string& name, const std::string& bytes, const std::string& root = "Profiles\\")
    {
        folder.Make("Profiles/" + name);
        config = Configure(folder.Path(), root);
        file = folder.Path() + "Profiles" + static_cast<char>(fs::path::preferred_separator) + name
            + static_cast<char>(fs::path::preferred_separator) + name + ".PLR";
        WriteBytes(file, bytes);
    }
    std::string ProfileFolder() const { return file.substr(0, file.find_last_of("/\\") + 1); }
};

std::string StatesText(const OptionStateList& states, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto state = states.StateOf(i);
        text += state == OptionStateList::State::On ? '1' : state == OptionStateList::State::Off ? '0'
                                                                                                 : '-';
    }
    return text;
}

} // namespace

// --- listing --------------------------------------------------------------------------------

TEST_CASE("lists the profile folders under every form of root")
{
    Folder folder;
    for (const char* name : {"Alpha", "beta", "Gamma", ".hidden", "N\xc3\xa9v", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
             "Sub/Inner", "Sub/Other"})
        folder.Make(std::string("Profiles/") + name);
    WriteBytes(folder.Path() + "Profiles/notes.txt", "not a profile");
    const std::vector<std::string> all = {"Alpha", "beta", "Gamma", "N\xc3\xa9v", "Sub", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1"};
    struct Case {
        const char* root;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Profiles\\", all},
        {"Profiles/", all},
        {"Profiles\\Sub\\", {"Inner", "Other"}},
        {"Profiles/Sub\\", {"Inner", "Other"}},
        {"Profiles\\Sub", {"Inner", "Other"}}, // a root is a folder, never a name prefix
        {"Profiles\\G", {}},
        {"Missing\\", {}},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.root));
        CHECK(ListProfiles(Configure(folder.Path(), c.root)) == c.names);
    }
}

// --- apply and save -------------------------------------------------------------------------

// Saves Sound on, Music off, Extra as none.
void SaveStates(const Configuration& config, const std::string& name)
{
    OptionStateList states(3);
    states.SetOn(0);
    states.SetOff(1);
    SaveProfile(config, name, states);
}

// Another reader that lets the file be replaced, as ours does (a viewer keeping the file open):
// the save goes ahead.
TEST_CASE("saves while another program reads the file")
{
    OneProfile profile("Alpha", "Sound=\"0\"\nMusic=\"1\"\n");
#ifdef _WIN32
    const HandleCloser reader {CreateFileW(PathOf(profile.file).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr)};
    CHECK(reader.handle != INVALID_HANDLE_VALUE);
    SaveStates(profile.config, "Alpha");
#else
    std::ifstream reader(PathOf(profile.file), std::ios::binary);
    CHECK(reader.is_open());
    SaveStates(profile.config, "Alpha");
#endif
    CHECK(ReadBytes(profile.file) == std::string("Sound=\"1\"\nMusic=\"0\"\n"));
}

TEST_CASE("refuses a read-only file and keeps it")
{
    const std::string before = "Sound=\"0\"\nMusic=\"1\"\n";
    OneProfile profile("Alpha", before);
    MakeReadOnly(profile.file, true);
    ExpectErrorStartingWith([&] { SaveStates(profile.config, "Alpha"); }, "Cannot create file \"" + profile.file + "\". ");
    CHECK(ReadBytes(profile.file) == before);
    CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));
    MakeReadOnly(profile.file, false);
}

TEST_CASE("names outside ASCII list, apply and save")
{
    std::vector<std::string> names = {"N\xc3\xa9v", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", "\xe6\x9d\xb1\xe4\xba\xac",
        "\xf0\x9f\x8e\x9b"}; // Név, Ωμέγα, 東京, and one outside the Basic Multilingual Plane
#ifndef _WIN32
    names.push_back("N\xe9v"); // not UTF-8: a name written by a system in a legacy code page
#endif
    for (const auto& name : names) {
        INFO(ShownBytes(name));
        OneProfile profile(name, "Sound=\"0\"\nMusic=\"1\"\n");
        CHECK(ListProfiles(profile.config) == (std::vector<std::string> {name}));
        OptionStateList states(3);
        ApplyProfile(profile.config, name, states);
        CHECK(StatesText(states, 3) == std::string("01-"));
        SaveStates(profile.config, name);
        CHECK(ReadBytes(profile.file) == std::string("Sound=\"1\"\nMusic=\"0\"\n"));
        CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {name + ".PLR"}));
        // A save that was killed left its temporary file: the next save that writes removes it.
        WriteBytes(profile.ProfileFolder() + "." + name + ".PLR.optswitch-123456", "Sound=\"0\"\r\n");
        WriteBytes(profile.file, "Sound=\"0\"\nMusic=\"1\"\n");
        SaveStates(profile.config, name);
        CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {name + ".PLR"}));
    }
}

TEST_CASE("refuses names that leave the profile root")
{
    OneProfile profile("Alpha", "Sound=\"0\"\n");
    std::vector<std::string> names = {"..", ".", "../Alpha", "..\\Alpha", Bytes("A\0b")};
#ifdef _WIN32
    // Devices and streams: a save to NUL would succeed and keep nothing; "A:x" is a stream of A.
    for (const char* name : {"NUL", "nul", "CON", "con.txt", "AUX", "PRN", "COM1", "com9.PLR", "LPT1", "NUL .x", "CONIN$",
             "Alpha:Zone", "C:x", "COM\xc2\xb9"})
        names.push_back(name);
#endif
    for (const auto& name : names) {
        INFO(ShownBytes(name));
        OptionStateList states(3);
        ExpectErrorStartingWith([&] { ApplyProfile(profile.config, name, states); }, "Invalid profile name \"");
        ExpectErrorStartingWith([&] { SaveStates(profile.config, name); }, "Invalid profile name \"");
    }
    // Names that only look like devices are ordinary names.
    for (const char* name : {"CONSOLE", "COM10", "NULL", "LPT", "Alpha"}) {
        INFO(std::string(name));
        OneProfile other(name, "Sound=\"0\"\n");
        SaveStates(other.config, name);
        CHECK(ReadBytes(other.file) == std::string("Sound=\"1\"\n"));
    }
    CHECK(ReadBytes(profile.file) == std::string("Sound=\"0\"\n"));
}

// --- text conversions ----------------------------------------------------------------------

// A stand-in for a legacy code page: Latin-1, with 0x81 to 0x9F leading two-byte characters that
// decode to U+4E00 + the second byte.
class TestCodePage : public LegacyCodePage {
public:
    bool IsLeadByte(unsigned char byte) const override { return byte >= 0x81 && byte <= 0x9F; }
    std::u16string Decode(std::string_view bytes) const override
    {
        std::u16string text;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (IsLeadByte(byte) && i + 1 < bytes.size())
                text += static_cast<char16_t>(0x4E00 + static_cast<unsigned char>(bytes[++i]));
            else
                text += static_cast<char16_t>(byte);
        }
        return text;
    }
};

TEST_CASE("converts between UTF-8 and UTF-16 without loss")
{
    struct Case {
        const char* name;
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", u"Alpha", "Alpha"},
        {"two and three bytes", u"N\u00e9v \u6771", "N\xc3\xa9v \xe6\x9d\xb1"},
        {"a surrogate pair", u"\U0001F39B", "\xf0\x9f\x8e\x9b"},
        {"a lone high surrogate", std::u16string {u'a', char16_t(0xD83C), u'b'}, "a\xed\xa0\xbc"
                                                                                 "b"},
        {"a lone low surrogate at the end", std::u16string {u'a', char16_t(0xDF9B)}, "a\xed\xbe\x9b"},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        CHECK(Utf8FromUtf16(c.wide) == c.utf8);
        CHECK(HexUnits(Utf16FromBytes(c.utf8, TestCodePage())) == HexUnits(c.wide));
    }
}

TEST_CASE("reads bytes that are not UTF-8 in the legacy code page")
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"a single byte", "Profil\xe9s\\", u"Profil\u00e9s\\"},
        {"UTF-8 then legacy", "\xc3\xa9-\xe9", u"\u00e9-\u00e9"},
        {"a truncated sequence", "a\xc3", u"a\u00c3"},
        {"an overlong form", "\xc0\xaf", u"\u00c0\u00af"},
        {"a two-byte character whose second byte is ASCII", "x\x83"
                                                            "A",
            u"x\u4e41"},
        {"a lead byte at the very end", "x\x83", u"x\u0083"},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        CHECK(HexUnits(Utf16FromBytes(c.bytes, TestCodePage())) == HexUnits(c.wide));
    }
}

#ifdef _WIN32

// --- Windows only ---------------------------------------------------------------------------

std::wstring Long(const std::string& path)
{
    return L"\\\\?\\" + PathOf(path).wstring();
}

// Plain wide-function file access, for names std::filesystem cannot take.
void WriteWide(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadWide(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[256];
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return std::string(bytes, read);
}

TEST_CASE("paths longer than 260 characters work")
{
    Folder folder;
    std::string deep = folder.Path();
    for (int i = 0; i < 12; ++i) {
        deep += "a-folder-name-of-some-length-" + std::to_string(i) + "\\";
        CreateDirectoryW(Long(deep).c_str(), nullptr);
    }
    CHECK(deep.size() > 300);
    CreateDirectoryW(Long(deep + "Profiles").c_str(), nullptr);
    CreateDirectoryW(Long(deep + "Profiles\\Alpha").c_str(), nullptr);
    WriteWide(Long(deep + "config.ini"), "ROOT=\"Profiles\\\"\r\n" + OptionsConfig);
    WriteWide(Long(deep + "Profiles\\Alpha\\Alpha.PLR"), "Sound=\"0\"\nMusic=\"1\"\n");

    Configuration config;
    LoadConfiguration(config, deep);
    NoRows rows;
    ScanConfiguration(config, rows);
    CHECK(ListProfiles(config) == (std::vector<std::string> {"Alpha"}));
    OptionStateList states(3);
    ApplyProfile(config, "Alpha", states);
    CHECK(StatesText(states, 3) == std::string("01-"));
    SaveStates(config, "Alpha");

    CHECK(ReadWide(Long(deep + "Profiles\\Alpha\\Alpha.PLR")) == std::string("Sound=\"1\"\nMusic=\"0\"\n"));
    // Clean up from the deepest folder outwards: the fixture's own removal has no long paths.
    DeleteFileW(Long(deep + "Profiles\\Alpha\\Alpha.PLR").c_str());
    DeleteFileW(Long(deep + "config.ini").c_str());
    RemoveDirectoryW(Long(deep + "Profiles\\Alpha").c_str());
    RemoveDirectoryW(Long(deep + "Profiles").c_str());
    while (deep.size() > folder.Path().size()) {
        RemoveDirectoryW(Long(deep).c_str());
        deep.erase(deep.find_last_of('\\', deep.size() - 2) + 1);
    }
}

// A name that Windows holds but that is not valid UTF-16: a lone surrogate.
TEST_CASE("a name with a lone surrogate lists and saves")
{
    Folder folder;
    const std::wstring wideName = std::wstring(L"Lone") + wchar_t(0xD83C);
    const std::wstring root = PathOf(folder.Path()).wstring() + L"Profiles\\";
    CreateDirectoryW(root.c_str(), nullptr);
    if (!CreateDirectoryW((root + wideName).c_str(), nullptr)) {
        MESSAGE("skipped, this system holds no such name (error " << GetLastError() << ")");
        return;
    }
    const std::wstring file = root + wideName + L"\\" + wideName + L".PLR";
    WriteWide(file, "Sound=\"0\"\n");

    const Configuration config = Configure(folder.Path(), "Profiles\\");
    const auto names = ListProfiles(config);
    CHECK(names == (std::vector<std::string> {"Lone\xed\xa0\xbc"}));
    if (names.size() != 1)
        return;
    SaveStates(config, names[0]);
    CHECK(ReadWide(file) == std::string("Sound=\"1\"\n"));
    DeleteFileW(file.c_str());
    RemoveDirectoryW((root + wideName).c_str());
}

// A configuration written by an older program in the ANSI code page names its root in those bytes.
TEST_CASE("a root in the ANSI code page is found")
{
    Folder folder;
    folder.Make("Profil\xc3\xa9s/Alpha");
    WriteBytes(folder.Path() + "Profil\xc3\xa9s/Alpha/Alpha.PLR", "Sound=\"0\"\n");
    char ansi[32] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, L"Profil\u00e9s\\", -1, ansi, sizeof ansi, nullptr, nullptr);
    CHECK((length > 0 && std::string(ansi) != "Profil\xc3\xa9s\\"));
    const Configuration config = Configure(folder.Path(), ansi);
    CHECK(ListProfiles(config) == (std::vector<std::string> {"Alpha"}));
    SaveStates(config, "Alpha");
    CHECK(ReadBytes(folder.Path() + "Profil\xc3\xa9s/Alpha/Alpha.PLR") == std::string("Sound=\"1\"\n"));
}

// Another program holds the file open without letting it be replaced (an editor saving, a virus
// scanner): the save waits a moment for it, and fails cleanly when it does not let go.
TEST_CASE("a save waits briefly for a busy file")
{
    OneProfile profile("Alpha", "Sound=\"0\"\n");
    const std::wstring name = PathOf(profile.file).wstring();
    HANDLE holder = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    std::thread release([holder] {
        Sleep(250);
        CloseHandle(holder);
    });
    try {
        SaveStates(profile.config, "Alpha");
    } catch (...) {
        release.join();
        throw;
    }
    release.join();
    CHECK(ReadBytes(profile.file) == std::string("Sound=\"1\"\n"));
    CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));

    WriteBytes(profile.file, "Sound=\"0\"\n"); // so that the next save has a line to change
    {
        const HandleCloser busy {CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
        ExpectErrorStartingWith([&] { SaveStates(profile.config, "Alpha"); }, "Cannot create file \"" + profile.file + "\". ");
    }
    CHECK(ReadBytes(profile.file) == std::string("Sound=\"0\"\n"));
    CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));
}

// ReplaceFile can stop half-way (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2): the old file under the
// backup name, the new one under its temporary name, nothing under the file's own name. One of the
// two always ends up under the file's name, the new one where it can be moved.
TEST_CASE("half replacement leaves one version under the name")
{
    OneProfile profile("Alpha", "old\r\n");
    const std::wstring replaced = PathOf(profile.file).wstring();
    const std::wstring replacement = PathOf(profile.ProfileFolder() + ".Alpha.PLR.optswitch-123456").wstring();
    const std::wstring backup = PathOf(profile.ProfileFolder() + ".Alpha.PLR.optswitch-12345~").wstring();
    WriteBytes(profile.ProfileFolder() + ".Alpha.PLR.optswitch-123456", "new\r\n");
    MoveFileW(replaced.c_str(), backup.c_str());
    std::string reason;
    CHECK(files::FinishHalfReplacement(replaced, replacement, backup, reason));
    CHECK(ReadBytes(profile.file) == std::string("new\r\n"));
    CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));

    // The new file cannot be moved (here: it is gone): the old one goes back.
    WriteBytes(profile.file, "older\r\n");
    MoveFileW(replaced.c_str(), backup.c_str());
    CHECK(!files::FinishHalfReplacement(replaced, replacement, backup, reason));
    CHECK(ReadBytes(profile.file) == std::string("older\r\n"));
    CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));
}

// What the next open through the system layer reads of a file, and whether it found it.
std::string OpenedBytes(const std::string& path, bool& found)
{
    std::string reason;
    std::FILE* file = files::System::Native().OpenForReading(path, reason);
    found = file != nullptr;
    std::string bytes;
    for (int c; file && (c = std::fgetc(file)) != EOF;)
        bytes += static_cast<char>(c);
    if (file)
        std::fclose(file);
    return bytes;
}

// A save killed between ReplaceFile's two renames (or whose own finishing failed) leaves the old
// file under the backup name, the new one under its temporary name and nothing under the file's
// name. The next open by any process finishes it, under the save lock that the backup's file
// carries; while a live save holds that lock, the open waits for it instead.
TEST_CASE("the next open finishes a replacement that a gone save left half done")
{
    OneProfile profile("Alpha", "old\r\n");
    const std::string temporary = profile.ProfileFolder() + ".Alpha.PLR.optswitch-123456";
    const std::string backup = profile.ProfileFolder() + ".Alpha.PLR.optswitch-12345~";
    struct Case {
        const char* name;
        bool newFileThere;  // the new file is still under its temporary name
        bool liveSaveHolds; // a live save holds the lock for a moment
        const char* read;   // what the open reads
    };
    for (const Case& test : {Case {"the new file is put in place", true, false, "new\r\n"},
             Case {"without the new file the old one goes back", false, false, "old\r\n"},
             Case {"a live save's lock is waited for", true, true, "new\r\n"}}) {
        INFO(test.name);
        WriteBytes(profile.file, "old\r\n");
        if (test.newFileThere)
            WriteBytes(temporary, "new\r\n");
        REQUIRE(MoveFileW(PathOf(profile.file).c_str(), PathOf(backup).c_str()));
        HANDLE holder = INVALID_HANDLE_VALUE;
        OVERLAPPED where {};
        where.OffsetHigh = files::SaveLockOffsetHigh;
        if (test.liveSaveHolds) {
            holder = CreateFileW(PathOf(backup).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, 0, nullptr);
            REQUIRE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where));
        }
        std::thread release([&] {
            if (holder == INVALID_HANDLE_VALUE)
                return;
            Sleep(300);
            // Still half done while the lock is held: nobody else finished it.
            CHECK(!fs::exists(PathOf(profile.file)));
            UnlockFileEx(holder, 0, 1, 0, &where);
            CloseHandle(holder);
        });
        bool found = false;
        const std::string read = OpenedBytes(profile.file, found);
        release.join();
        CHECK(found);
        CHECK(read == test.read);
        CHECK(ReadBytes(profile.file) == test.read);
        CHECK(NamesIn(profile.ProfileFolder()) == (std::vector<std::string> {"Alpha.PLR"}));
    }
}

// The sweep of leftovers removes what IsAbandoned calls abandoned; it must never take a file that
// a live save still uses, nor the old file of a replacement left half done, the only copy of the
// old content then.
TEST_CASE("only a leftover that nobody uses counts as abandoned")
{
    OneProfile profile("Alpha", "old\r\n");
    files::System& system = files::System::Native();
    const std::string side = profile.ProfileFolder() + ".Alpha.PLR.optswitch-654321";
    WriteBytes(side, "new\r\n");
    CHECK(system.IsAbandoned(side));
    {
        // A live in-place save copies from its side file through a handle that shares everything.
        const HandleCloser reading {CreateFileW(PathOf(side).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, 0, nullptr)};
        CHECK(!system.IsAbandoned(side));
    }
    CHECK(system.IsAbandoned(side));

    const std::string backup = profile.ProfileFolder() + ".Alpha.PLR.optswitch-65432~";
    REQUIRE(MoveFileW(PathOf(profile.file).c_str(), PathOf(backup).c_str()));
    CHECK(!system.IsAbandoned(backup)); // nothing under Alpha.PLR: the only copy of the old content
    WriteBytes(profile.file, "new\r\n");
    CHECK(system.IsAbandoned(backup)); // the file is back under its name: a leftover
    CHECK(!system.IsAbandoned(profile.ProfileFolder() + ".Alpha.PLR.optswitch-000000"));
}

// The folder's flush is what makes a rename or a removal durable; it once did nothing and said
// yes, whatever the folder.
TEST_CASE("a folder sync flushes the folder or fails")
{
    OneProfile profile("Alpha", "old\r\n");
    files::System& system = files::System::Native();
    CHECK(system.SyncFolder(profile.ProfileFolder()));
    CHECK(system.SyncFolder(profile.ProfileFolder().substr(0, profile.ProfileFolder().size() - 1)));
    errno = 0;
    CHECK(!system.SyncFolder(profile.ProfileFolder() + "missing\\"));
    CHECK(errno != 0);
}

#endif
