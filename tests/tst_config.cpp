// SPDX-License-Identifier: MIT
#include "core/config.h"
#include "core/errors.h"
#include "expect_error.h"
#include "shown_values.h"
#include "system_differences.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;

namespace {

// Records the rows the scan asks for, with the table as it stood when each was asked.
struct RecordedRows : OptionRowFactory {
    // This must point at the table before ScanConfiguration runs, because every CreateRow reads
    // OptionCount through it.
    const OptionTable* table = nullptr;
    Texts captions;
    std::vector<int> slotNumbers;
    std::vector<int> countWhenCreated;
    void CreateRow(int slot, const std::string& caption) override
    {
        slotNumbers.push_back(slot);
        captions.push_back(caption);
        // Recording OptionCount at each call shows whether the option had already been added to
        // the table when its row was asked for.
        countWhenCreated.push_back(table->OptionCount);
    }
};

Texts KeysOf(const OptionTable& table)
{
    // Only the first OptionCount keys are filled in, so the comparison covers just the options the
    // scan kept.
    return Texts(table.OptionKeys.begin(), table.OptionKeys.begin() + table.OptionCount);
}

// A config.ini and what the scan makes of it.
struct ScanRow {
    const char* name;
    std::string configIni;
    std::string rootDir;
    Texts keys;
    Texts captions;
    Texts optionNames;
};

} // namespace

TEST_CASE("scan")
{
    // A caption is the caption text, then " (", the key and ")". For example, " Cap " and " K "
    // give " Cap  ( K )". Without a comma, the whole quoted rest becomes the key with its closing
    // quote, and the caption is empty, giving " (Key\")".
    const ScanRow rows[] = {
        {"root and two options", "ROOT=\"Profiles\\\"\r\nOPTION=\"AutoSave,Automatikus ment\xe9s\"\r\nOPTION=\"Sound,Hang\"\r\n",
            "Profiles\\", {"AutoSave", "Sound"}, {"Automatikus ment\xe9s (AutoSave)", "Hang (Sound)"},
            {"AutoSave,Automatikus ment\xe9s", "Sound,Hang"}},
        {"no ROOT line leaves the root empty", "OPTION=\"A,B\"", "", {"A"}, {"B (A)"}, {"A,B"}},
        {"the last ROOT wins", "ROOT=\"one\\\"\nROOT=\"two\\\"\n", "two\\", {}, {}, {}},
        {"OPTION before ROOT", "OPTION=\"A,B\"\nROOT=\"r\\\"", "r\\", {"A"}, {"B (A)"}, {"A,B"}},
        {"duplicate keys make two slots", "OPTION=\"A,first\"\nOPTION=\"A,second\"", "", {"A", "A"},
            {"first (A)", "second (A)"}, {"A,first", "A,second"}},
        {"other keys, cases and lines are ignored",
            "[section]\n; OPTION=\"X,Y\"\nroot=\"no\"\nOption=\"X,Y\"\nROOTS=\"no\"\nMY OPTION=\"X,Y\"\n\nOPTIONS=\"X,Y\"", "", {}, {}, {}},
        {"spaces around the key do not matter, inside quotes they do", "  ROOT  =  \" sp \"\n\tOPTION = \" K , Cap \"", " sp ",
            {" K "}, {" Cap  ( K )"}, {" K , Cap "}},
        {"option without comma", "OPTION=\"Key\"", "", {"Key\""}, {" (Key\")"}, {"Key"}},
        {"ROOT without quotes is empty", "ROOT=Profiles", "", {}, {}, {}},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        TempFolder dir;
        // The trailing "/" is kept verbatim in AppDir, and config.ini is joined straight onto it.
        const std::string appDir = dir.Path() + "/";
        WriteBytes(appDir + "config.ini", row.configIni);
        Configuration config;
        LoadConfiguration(config, appDir);
        RecordedRows recorded;
        recorded.table = &config.Options;
        ScanConfiguration(config, recorded);

        CHECK(config.AppDir == appDir);
        CHECK(config.RootDir == row.rootDir);
        CHECK(KeysOf(config.Options) == row.keys);
        CHECK(recorded.captions == row.captions);
        CHECK(config.OptionNames == row.optionNames);
        for (std::size_t i = 0; i < recorded.slotNumbers.size(); ++i) {
            CHECK(recorded.slotNumbers[i] == static_cast<int>(i));
            // Slot i is created while the table still holds i options, so rows arrive one per kept
            // OPTION, in file order.
            CHECK(recorded.countWhenCreated[i] == static_cast<int>(i)); // each row is built as its line is read
        }
    }
}

TEST_CASE("options beyond the capacity are ignored")
{
    TempFolder dir;
    const std::string appDir = dir.Path() + "/";
    std::string configIni;
    // With 10000 lines, far past the table's capacity, the ROOT line written after them checks
    // that reading goes on to the end of the file.
    for (int i = 0; i < 10000; ++i)
        configIni += "OPTION=\"K" + std::to_string(i) + ",Caption\"\n";
    configIni += "ROOT=\"after\\\"\n";
    WriteBytes(appDir + "config.ini", configIni);
    Configuration config;
    LoadConfiguration(config, appDir);
    RecordedRows rows;
    rows.table = &config.Options;
    ScanConfiguration(config, rows);
    // The first 101 OPTION lines are kept in order, so slot 100 holds "K100". Later ones are
    // dropped, yet the final ROOT is still taken.
    CHECK(config.Options.OptionCount == 101);
    CHECK(config.Options.OptionKeys[100] == std::string("K100"));
    CHECK(rows.captions.size() == std::size_t(101));
    CHECK(config.OptionNames.size() == std::size_t(101));
    CHECK(config.RootDir == std::string("after\\"));
}

TEST_CASE("a missing config.ini is the open error")
{
    TempFolder dir;
    const std::string appDir = dir.Path() + "/";
    Configuration config;
    // The expected text joins the path with NoSuchFileReason(), so the same check holds with each
    // system's own wording.
    ExpectError([&] { LoadConfiguration(config, appDir); },
        "Cannot open file \"" + appDir + "config.ini\". " + NoSuchFileReason());
}
