// SPDX-License-Identifier: MIT
// config.ini and profile files as Windows editors write them (byte-order marks, UTF-16), a ROOT
// without its closing separator, and the warnings for config.ini's typos. Runs without Qt: on
// Linux and, cross-built, under Wine.
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include "core/config.h"
#include "core/config_file.h"
#include "core/profile_store.h"
#include "core/whole_file_save.h"

#include <string>
#include <vector>

using namespace optswitch;
using namespace testfiles;
using Texts = std::vector<std::string>;

namespace {

// The text of the error that `action` throws, or a note that it threw none.
template <class Action>
std::string ErrorOf(Action&& action)
{
    // Only std::exception is caught; its what() text is what the tests compare.
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    // This is a non-empty note rather than an empty string, so a prefix comparison with an
    // expected message fails when nothing was thrown.
    return "(no error)";
}

std::string Utf16(const std::u16string& text, bool bigEndian)
{
    // The output starts with the byte-order mark of the chosen order, since a UTF-16 reader tells
    // the order apart by it.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        // Each 16-bit unit is split into its two bytes. For example, 'A' (0x0041) gives 0x41 then
        // 0x00 in little endian, and 0x00 then 0x41 in big endian. A character beyond the BMP is
        // already two surrogate units in a u"" literal.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string {high, low} : std::string {low, high};
    }
    return bytes;
}

struct NoRows : OptionRowFactory {
    // This factory ignores every row, for tests that check only the table, the warnings or the
    // files.
    void CreateRow(int, const std::string&) override {}
};

Texts KeysOf(const OptionTable& table)
{
    // Only the first OptionCount keys are meaningful; later slots are left out of the comparison.
    return Texts(table.OptionKeys.begin(), table.OptionKeys.begin() + table.OptionCount);
}

TEST_CASE("config.ini lines from every encoding")
{
    struct Case {
        const char* name;
        std::string bytes;
        Texts lines;
    };
    // Both CR LF and LF end a line, and a final line ending adds no empty line. Only a mark at the
    // very start is skipped, and a file holding just the mark has no lines. A leftover odd byte
    // after UTF-16 units still shows up at the end of the last line, instead of being dropped or
    // raising an error.
    const Case cases[] = {
        {"plain bytes", "ROOT=\"P\\\"\r\nOPTION=\"A,\xe9\"\r\n", {"ROOT=\"P\\\"", "OPTION=\"A,\xe9\""}},
        {"a UTF-8 byte-order mark is skipped", "\xEF\xBB\xBFROOT=\"P\\\"\nOPTION=\"A,B\"", {"ROOT=\"P\\\"", "OPTION=\"A,B\""}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
        {"UTF-16 little endian, CR LF", Utf16(u"ROOT=\"Profilok\\\"\r\nOPTION=\"Hang,Hang\u0151r\"\r\n", false),
            {"ROOT=\"Profilok\\\"", "OPTION=\"Hang,Hang\xc5\x91r\""}},
        {"UTF-16 big endian, LF", Utf16(u"OPTION=\"A,\u00e9\"\nROOT=\"R\\\"", true), {"OPTION=\"A,\xc3\xa9\"", "ROOT=\"R\\\""}},
        {"UTF-16 with a character beyond the BMP", Utf16(u"OPTION=\"A,\U0001F600\"", false), {"OPTION=\"A,\xf0\x9f\x98\x80\""}},
        {"UTF-16 cut in the middle of a unit", Utf16(u"OPTION=\"A,B\"", false) + "x", {"OPTION=\"A,B\"\xef\xbf\xbd"}},
        {"a mark in the middle is kept", "A\n\xEF\xBB\xBF"
                                         "B",
            {"A", "\xEF\xBB\xBF"
                  "B"}},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        // ConfigLinesOf works on bytes in memory, so this case needs no file.
        CHECK(ConfigLinesOf(c.bytes) == c.lines);
    }
}

// The whole start-up read: a config.ini saved "with BOM" or as "Unicode" finds its ROOT and options.
TEST_CASE("config.ini from Windows editors is read")
{
    const TempFolder temp;
    const std::string folder = temp.Path() + "/";
    const std::string text = "ROOT=\"Profiles\\\"\r\nOPTION=\"AutoSave,Automatikus ment\u00e9s\"\r\n";
    const std::u16string wide = u"ROOT=\"Profiles\\\"\r\nOPTION=\"AutoSave,Automatikus ment\u00e9s\"\r\n";
    // The same text goes through as UTF-8 with a mark, then as both UTF-16 orders. Each pass
    // overwrites config.ini, so every load sees only its own bytes.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + text, Utf16(wide, false), Utf16(wide, true)}) {
        WriteBytes(folder + "config.ini", bytes);
        Configuration config;
        LoadConfiguration(config, folder);
        NoRows rows;
        // None of the three encodings gives a warning.
        CHECK(ScanConfiguration(config, rows) == Texts {});
        CHECK(config.RootDir == std::string("Profiles\\"));
        CHECK(KeysOf(config.Options) == Texts {"AutoSave"});
        // All three inputs give the same caption bytes, so the UTF-16 forms come out as UTF-8
        // text.
        CHECK(config.Options.OptionCaptions[0] == std::string("Automatikus ment\xc3\xa9s"));
    }
}

TEST_CASE("the scan warns about config.ini's typos")
{
    struct Case {
        const char* name;
        std::string configIni;
        Texts keys;
        Texts warnings;
    };
    std::string many;
    for (int i = 1; i <= 103; ++i)
        many += "OPTION=\"Opt" + std::to_string(i) + ",Option " + std::to_string(i) + "\"\n";
    const Case cases[] = {
        {"a clean file", "ROOT=\"P\\\"\nOPTION=\"A,a\"\nOPTION=\"B,b\"", {"A", "B"}, {}},
        {"an empty key is left out", "OPTION=\"A,a\"\nOPTION=\",x\"\nOPTION=\"B,b\"", {"A", "B"},
            {"config.ini line 2: an OPTION with an empty key is left out"}},
        {"no quotes at all", "OPTION=Sound,x\nOPTION=\"B,b\"", {"B"},
            {"config.ini line 1: OPTION without double quotes is left out: write OPTION=\"KEY,CAPTION\""}},
        {"a space after the key", " OPTION = \"Music ,x\"", {"Music "},
            {"config.ini line 1: the option key \"Music \" has a space after it, so it never matches a profile line (a "
             "line's key is read without the spaces around it)"}},
        {"a tab before the key", "\nOPTION=\"\tMusic,x\"", {"\tMusic"},
            {"config.ini line 2: the option key \"\tMusic\" has a space before it, so it never matches a profile line (a "
             "line's key is read without the spaces around it)"}},
        {"a key holding =", "OPTION=\"A=1,x\"\nOPTION=\"B,b\"", {"A=1", "B"},
            {"config.ini line 1: the option key \"A=1\" holds \"=\", so it never matches a profile line (a line's key ends "
             "at its first \"=\")"}},
        {"option and ROOT in another letter case", "Root=\"P\\\"\noption=\"A,a\"\nOption=\"B,b\"\nOPTION=\"C,c\"", {"C"},
            {"config.ini line 1: \"Root\" is not read: write ROOT in capitals",
                "config.ini line 2: \"option\" is not read: write OPTION in capitals",
                "config.ini line 3: \"Option\" is not read: write OPTION in capitals"}},
        {"UTF-16 without its byte-order mark, said once", std::string("R\0O\0O\0T\0=\0\"\0P\0\"\0\r\0\n\0O\0P\0T\0I\0O\0N\0=\0\"\0A\0\"\0", 40),
            {}, {"config.ini line 1: config.ini looks like UTF-16 without a byte-order mark (a NUL byte beside each letter), "
                 "and is not read as such: save it as UTF-8 or ANSI, or as UTF-16 with its mark"}},
        {"a key with spaces inside and \"=\" in its caption is fine", "OPTION=\"Two words,a=b\"", {"Two words"}, {}},
        {"no comma", "OPTION=\"Sound\"", {"Sound\""},
            {"config.ini line 1: OPTION has no comma between its key and its caption, so its key is \"Sound\"\", closing "
             "quote included"}},
        {"a key holding a quote", "\nOPTION=\"So\"und,x\"", {"So\"und"},
            {"config.ini line 2: the option key \"So\"und\" holds a double quote"}},
        {"a key declared twice", "OPTION=\"A,first\"\n; c\nOPTION=\"A,second\"", {"A", "A"},
            {"config.ini line 3: the option key \"A\" is declared again (first on line 1)"}},
        {"past the table's 101", many, {},
            {"config.ini line 102: 2 more OPTION lines from here on are left out: the table holds 101 options"}},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        Configuration config;
        config.ConfigLines = ConfigLinesOf(c.configIni);
        NoRows rows;
        CHECK(ScanConfiguration(config, rows) == c.warnings);
        // The "many" case checks only the count, because its 101 keys would be too long to list.
        if (c.configIni != many)
            CHECK(KeysOf(config.Options) == c.keys);
        else
            CHECK(config.Options.OptionCount == OptionTable::Capacity);
    }
    INFO("the unknown-option error says why");
    Configuration config;
    config.ConfigLines = ConfigLinesOf(many);
    NoRows rows;
    ScanConfiguration(config, rows);
    // The dropped keys are recorded in file order. UnknownOptionText uses them to say why such a
    // key is unknown.
    CHECK(config.KeysPastCapacity == (Texts {"Opt102", "Opt103"}));
    CHECK(UnknownOptionText(config, "Opt102") == std::string("Unknown option \"Opt102\": config.ini declares it past the 101 options the table holds"));
    // A key not among the dropped ones gets the bare message.
    CHECK(UnknownOptionText(config, "Nope") == std::string("Unknown option \"Nope\""));
}

// A root is a folder: "Profiles" is read as "Profiles\", so the profiles under it are listed.
TEST_CASE("a ROOT gets its closing separator")
{
    const TempFolder temp;
    const std::string folder = temp.Path() + "/";
    // The sibling folder ProfilesAnna holds A="0". If "Profiles" were joined to "Anna" without a
    // separator, that file would be read. The On state below shows that the "Profiles\" folder was
    // used.
    MakeFolder(folder + "Profiles/Anna");
    WriteBytes(folder + "Profiles/Anna/Anna.PLR", "A=\"1\"\r\n");
    MakeFolder(folder + "ProfilesAnna");
    WriteBytes(folder + "ProfilesAnna/Anna.PLR", "A=\"0\"\r\n");
    struct Case {
        std::string root;
        std::string profileRoot;
    };
    // A root ending in either separator is kept as written. A root without one, relative or
    // absolute, gets a backslash. An empty root is the configuration's folder itself.
    const Case cases[] = {
        {"Profiles", folder + "Profiles\\"},
        {"Profiles\\", folder + "Profiles\\"},
        {"Profiles/", folder + "Profiles/"},
        {"", folder},
        {folder + "Profiles", folder + "Profiles\\"},
    };
    for (const auto& c : cases) {
        INFO("ROOT=\"" << c.root << "\"");
        WriteBytes(folder + "config.ini", "ROOT=\"" + c.root + "\"\r\nOPTION=\"A,a\"\r\n");
        Configuration config;
        LoadConfiguration(config, folder);
        NoRows rows;
        ScanConfiguration(config, rows);
        CHECK(ProfileRoot(config) == c.profileRoot);
        // For the empty ROOT, only the profile root is checked.
        if (c.root.empty())
            continue;
        CHECK(ListProfiles(config) == Texts {"Anna"});
        OptionStateList states(1);
        ApplyProfile(config, "Anna", states);
        // Anna's file under Profiles holds A="1", which reads as On.
        CHECK(states.StateOf(0) == OptionStateList::State::On);
    }
}

// A profile saved "with BOM": its first line's key is found, and the mark's bytes stay in the file.
TEST_CASE("a profile with a byte-order mark")
{
    const TempFolder temp;
    const std::string folder = temp.Path() + "/";
    OptionTable table;
    // The table is filled by hand without a config.ini. OptionCount 2 marks the two slots in use.
    table.OptionKeys[0] = "AutoSave";
    table.OptionKeys[1] = "Sound";
    table.OptionCount = 2;
    const std::string path = folder + "Anna.PLR";
    struct Case {
        const char* name;
        std::string before;
        std::string saved; // after a save with AutoSave off and Sound on
    };
    const Case cases[] = {
        {"the first line is an option", "\xEF\xBB\xBF"
                                        "AutoSave=\"1\"\r\nSound=\"0\"\r\n",
            "\xEF\xBB\xBF"
            "AutoSave=\"0\"\r\nSound=\"1\"\r\n"},
        {"blanks after the mark", "\xEF\xBB\xBF  AutoSave = \"1\" ; c\nSound=\"0\"", "\xEF\xBB\xBF"
                                                                                     "AutoSave=\"0\"\nSound=\"1\""},
        {"the first line is another line", "\xEF\xBB\xBF[Anna]\r\nAutoSave=\"1\"\r\nSound=\"0\"\r\n",
            "\xEF\xBB\xBF[Anna]\r\nAutoSave=\"0\"\r\nSound=\"1\"\r\n"},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        WriteBytes(path, c.before);
        OptionStateList states(2);
        // withLine[0] shows that AutoSave's line was found even though the mark comes right before
        // it on the first line.
        const SlotsWithLine withLine = ApplyProfileFile(path, table, states);
        CHECK(withLine[0]);
        CHECK(states.StateOf(0) == OptionStateList::State::On);
        states.SetOff(0);
        states.SetOn(1);
        // The save rewrites only the option lines and keeps the mark, other lines and the line
        // endings. In the "blanks after the mark" case, "  AutoSave = \"1\" ; c" becomes plain
        // AutoSave="0", losing its blanks and comment, and no final newline is added.
        SaveProfileFile(path, table, states);
        CHECK(ReadBytes(path) == c.saved);
        // The CLI's one-pass set finds the line as well.
        WriteBytes(path, c.before);
        CHECK(SetProfileFileKeys(path, table, {{"AutoSave", false}, {"Sound", true}}) == Texts {});
        CHECK(ReadBytes(path) == c.saved);
    }
}

// A profile in UTF-16 has no lines of bytes: apply, save and set refuse it and write nothing.
TEST_CASE("a profile in UTF-16 is refused")
{
    const TempFolder temp;
    const std::string folder = temp.Path() + "/";
    OptionTable table;
    table.OptionKeys[0] = "AutoSave";
    table.OptionCount = 1;
    const std::string path = folder + "Anna.PLR";
    // Only this prefix is compared, because the message may go on after it.
    const std::string error = "Cannot open file \"" + path + "\". The file is UTF-16 text";
    for (const bool bigEndian : {false, true}) {
        INFO(std::string(bigEndian ? "big endian" : "little endian"));
        const std::string bytes = Utf16(u"AutoSave=\"1\"\r\n", bigEndian);
        WriteBytes(path, bytes);
        OptionStateList states(1);
        CHECK(ErrorOf([&] { ApplyProfileFile(path, table, states); }).substr(0, error.size()) == error);
        // A refused apply leaves the state at None.
        CHECK(states.StateOf(0) == OptionStateList::State::None);
        CHECK(ErrorOf([&] { SaveProfileFile(path, table, states); }).substr(0, error.size()) == error);
        CHECK(ErrorOf([&] { SetProfileFileKeys(path, table, {{"AutoSave", false}}); }).substr(0, error.size()) == error);
        CHECK(ReadBytes(path) == bytes);
        // The file keeps its original bytes, and no other file is left in the folder after the
        // refused writes.
        CHECK(FolderEntries(folder) == Texts {"Anna.PLR"});
    }
}

} // namespace
