// SPDX-License-Identifier: MIT
// The window's logic (WindowController) on real files in temporary folders, driven through a view that
// records what it is told and plays the user's part (clicks, picks, typed keys). No toolkit.
#include "file_identity.h"
#include "program_folder.h"
#include "save_cases.h"
#include "shown_values.h"
#include "core/save/file_lock.h"
#include "window/window_controller.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace optswitch;
using namespace testfiles;

namespace {

// A view that keeps what the logic shows, as a toolkit's window would, and records the order of calls.
class RecordingView : public WindowView {
public:
    enum class State { None,
        On,
        Off };
    struct Row {
        std::string caption;
        State state = State::None;
        bool enabled = true;
    };

    std::vector<Row> rows;
    std::vector<std::string> entries;
    std::vector<std::string> watched;
    int picked = -1;
    std::string shownText;
    std::vector<std::string> log;
    std::vector<std::string> defaultErrors;
    std::vector<std::string> startupErrors;        // "caption|text"
    std::vector<std::string> calls;                // the kind of each call, in order
    bool unsaved = false;                          // what the title shows
    std::vector<std::string> questions;            // asked about unsaved clicks
    UnsavedAnswer answer = UnsavedAnswer::Discard; // the user's answer to each
    int waitCalls = 0;                             // KeepAnsweringWhileWaiting, since the last WaitEnded
    std::vector<int> waits;                        // at each WaitEnded: the calls of that wait
    std::function<void()> duringWait;              // what the user does while a save waits

    void CreateRow(int slot, const std::string& caption) override
    {
        CHECK_MESSAGE(slot == static_cast<int>(rows.size()), "rows are created in slot order");
        rows.push_back({caption, State::None, true});
        Note("row");
    }
    void SetOn(int slot) override { rows.at(slot).state = State::On; }
    void SetOff(int slot) override { rows.at(slot).state = State::Off; }
    void SetNone(int slot) override { rows.at(slot).state = State::None; }
    bool IsOn(int slot) const override { return rows.at(slot).state == State::On; }
    void EnableRow(int slot, bool enabled) override { rows.at(slot).enabled = enabled; }
    void FillProfiles(const std::vector<std::string>& names) override
    {
        entries = names;
        picked = names.empty() ? -1 : 0;
        shownText = names.empty() ? "" : names[0];
        Note("profiles");
    }
    void ShowProfileEntry(int entry) override
    {
        picked = entry;
        shownText = entries.at(static_cast<std::size_t>(entry));
    }
    void Watch(const std::vector<std::string>& paths) override { watched = paths; }
    int PickedProfile() const override { return picked; }
    std::string ShownProfileText() const override { return shownText; }
    void AddLogLine(const std::string& timeStamp, const std::string& text) override
    {
        CHECK_MESSAGE((!timeStamp.empty() && timeStamp.find(" : ") == std::string::npos), "a time stamp of its own"
                << ": " << timeStamp);
        log.push_back(timeStamp + text);
        Note("log");
    }
    void ShowDefaultError(const std::string& text) override
    {
        defaultErrors.push_back(text);
        Note("error");
    }
    void ShowStartupError(const std::string& caption, const std::string& text) override
    {
        startupErrors.push_back(caption + "|" + text);
        Note("startup error");
    }

    void ShowUnsaved(bool shown) override { unsaved = shown; }
    UnsavedAnswer AskAboutUnsaved(const std::string& text) override
    {
        questions.push_back(text);
        Note("question");
        return answer;
    }
    void KeepAnsweringWhileWaiting() override
    {
        ++waitCalls;
        if (duringWait)
            duringWait();
    }
    void WaitEnded() override
    {
        waits.push_back(waitCalls);
        waitCalls = 0;
    }

    // The user picks entry `index` from the list (the box shows its text).
    void Pick(WindowController& logic, int index)
    {
        picked = index;
        shownText = entries.at(static_cast<std::size_t>(index));
        logic.ProfilePicked();
    }

    // The user clicks "Be" (`on`) or "Ki" in row `slot`.
    void Click(WindowController& logic, int slot, bool on)
    {
        CHECK_MESSAGE(rows.at(slot).enabled, "a click on an enabled row");
        rows.at(slot).state = on ? State::On : State::Off;
        logic.OptionClicked(slot);
    }

    // The log lines added since `from`, without their time stamps.
    std::vector<std::string> LogSince(std::size_t from) const
    {
        std::vector<std::string> lines;
        for (std::size_t i = from; i < log.size(); ++i)
            lines.push_back(log[i].substr(log[i].find(" : ")));
        return lines;
    }

    // Each row as one character: '1' Be, '0' Ki, '-' neither; upper case letters are not used.
    std::string States() const
    {
        std::string text;
        for (const auto& row : rows)
            text += row.state == State::On ? '1' : row.state == State::Off ? '0'
                                                                           : '-';
        return text;
    }
    // Each row as one character: '+' enabled, 'x' disabled.
    std::string Enabled() const
    {
        std::string text;
        for (const auto& row : rows)
            text += row.enabled ? '+' : 'x';
        return text;
    }
    // The calls in order, runs of one kind folded into one.
    std::string CallOrder() const
    {
        std::string text;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (i == 0 || calls[i] != calls[i - 1])
                text += (text.empty() ? "" : ",") + calls[i];
        return text;
    }

private:
    void Note(const std::string& kind) { calls.push_back(kind); }
};

// The window's logic on a program folder of its own, shown through a recording view.
struct Window {
    ProgramFolder folder;
    RecordingView view;
    WindowController logic {view};

    // Writes config.ini (the three options unless given) and the profiles, and starts the window.
    void Start(const ProfileFiles& profiles, const std::string& config = ThreeOptions)
    {
        folder.Make(profiles, config);
        REQUIRE_MESSAGE(logic.Start(folder.appDir), "start-up succeeds");
    }
};

const std::string StartupMessage = "Hiba|A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string OpenError(const std::string& path)
{
    return "Cannot open file \"" + path + "\". " + NoSuchFileReason() + ".";
}

} // namespace

TEST_CASE_FIXTURE(Window, "start-up: rows, log, profiles, the first one applied")
{
    Start({{"beta", "Sound=\"1\"\r\nAutoSave=\"0\"\r\n"}, {"Alpha", "AutoSave=\"1\"\r\nSound=\"2\"\r\n"}});
    CHECK_MESSAGE(view.CallOrder() == std::string("row,log,profiles"), "rows, then the log, then the profile box");
    CHECK_MESSAGE(view.rows.size() == std::size_t(3), "one row per OPTION line");
    CHECK_MESSAGE(view.rows.at(0).caption == std::string("Automatikus ment\xc3\xa9s (AutoSave)"), "caption of row 0");
    CHECK_MESSAGE(view.rows.at(1).caption == std::string(" Hang (Sound)"), "caption of row 1 keeps its space");
    CHECK_MESSAGE(view.rows.at(2).caption == std::string("Zene (Music)"), "caption of row 2");

    const std::vector<std::string> logEnds {" : Log Started", " : Root = \"Profiles\\\"",
        " : New Option Added (\"AutoSave,Automatikus ment\xc3\xa9s\")", " : New Option Added (\"Sound, Hang\")",
        " : New Option Added (\"Music,Zene\")"};
    CHECK_MESSAGE(view.log.size() == logEnds.size(), "five log lines");
    for (std::size_t i = 0; i < logEnds.size() && i < view.log.size(); ++i) {
        CHECK_MESSAGE(EndsWith(view.log[i], logEnds[i]), "log line " << i << ": " << view.log[i]);
        CHECK_MESSAGE(view.log[i].size() > logEnds[i].size() + 4, "log line " << i << " has a time stamp: " << view.log[i]);
    }

    CHECK_MESSAGE(view.entries == (std::vector<std::string> {"Alpha", "beta"}), "profiles by name, ignoring case");
    CHECK_MESSAGE(logic.ProfileNames() == view.entries, "the logic keeps the listed names");
    CHECK_MESSAGE(view.States() == std::string("10-"), "the first profile is applied");
    CHECK_MESSAGE(view.Enabled() == std::string("++x"), "the row without a line is disabled");
    CHECK_MESSAGE((view.defaultErrors.empty() && view.startupErrors.empty()), "no error shown");
}

TEST_CASE_FIXTURE(Window, "empty root and no options")
{
    MakeFolder(folder.appDir + "P");
    WriteBytes(folder.appDir + "P/P.PLR", "X=\"1\"\r\n");
    Start({}, "ROOT=\"\"\r\nOption=\"X,Y\"\r\n");
    CHECK_MESSAGE(view.rows.empty(), "no rows");
    // Started, the root, and the warning that "Option" in another letter case declares nothing.
    CHECK_MESSAGE(view.log.size() == std::size_t(3), "three log lines");
    if (view.log.size() == 3) {
        CHECK_MESSAGE(EndsWith(view.log[1], " : Root = \"\""), "the root is empty"
                << ": " << view.log[1]);
        CHECK_MESSAGE(view.log[2].find("config.ini line 2: ") != std::string::npos, "the typo is named: " << view.log[2]);
    }
    CHECK_MESSAGE(view.entries == (std::vector<std::string> {"P"}), "the program's own folder is the root");
}

// config.ini's typos are told in the log, after the options, each naming its line; a config.ini
// saved with a byte-order mark and a ROOT without its separator still find the profiles.
TEST_CASE_FIXTURE(Window, "config.ini's warnings in the log")
{
    Start({{"P", "A=\"1\"\r\n"}}, "\xEF\xBB\xBFROOT=\"Profiles\"\r\nOPTION=\",x\"\r\nOPTION=\"A,a\"\r\nOPTION=\"A,again\"\r\n");
    CHECK_MESSAGE(view.rows.size() == std::size_t(2), "the empty key has no row");
    const std::vector<std::string> logEnds {" : Log Started", " : Root = \"Profiles\"", " : New Option Added (\"A,a\")",
        " : New Option Added (\"A,again\")", " : Warning: config.ini line 2: an OPTION with an empty key is left out",
        " : Warning: config.ini line 4: the option key \"A\" is declared again (first on line 3)"};
    CHECK_MESSAGE(view.log.size() == logEnds.size(), "six log lines");
    for (std::size_t i = 0; i < logEnds.size() && i < view.log.size(); ++i)
        CHECK_MESSAGE(EndsWith(view.log[i], logEnds[i]), "log line " << i << ": " << view.log[i]);
    CHECK_MESSAGE(view.entries == (std::vector<std::string> {"P"}), "the profiles under the root");
    CHECK_MESSAGE(view.States() == std::string("11"), "the first profile is applied");
}

// What stops the start-up: the fixed message, and beneath it what failed and why.
TEST_CASE("start-up failures show the one message with what failed")
{
    struct Case {
        const char* name;
        bool writeConfig;
        std::vector<std::string> folders; // "-": no profile root at all
        std::string detail;               // beneath the fixed text; {config} and {root} as the system names them, {reason} its words
    };
    const std::vector<Case> cases {
        {"missing config.ini", false, {"A"}, "Cannot open file \"{config}\". {reason}\n\nHELP"},
        {"profile root without profiles", true, {}, "No profile folder in \"{root}\""},
        {"profile root missing", true, {"-"}, "Cannot open file \"{root}\". {reason}"},
    };
    for (const auto& test : cases) {
        INFO(std::string(test.name));
        ProgramFolder folder;
        if (test.writeConfig)
            folder.Config(ThreeOptions);
        for (const auto& name : test.folders)
            if (name != "-")
                MakeFolder(folder.appDir + "Profiles/" + name);
        if (test.folders.empty())
            MakeFolder(folder.appDir + "Profiles");
        if (std::filesystem::exists(folder.appDir + "Profiles/A"))
            WriteBytes(folder.ProfileFile("A"), "AutoSave=\"1\"\r\n");
        RecordingView view;
        WindowController logic(view);
        CHECK_MESSAGE(!logic.Start(folder.appDir, "HELP"), "start-up fails");
        std::string detail = test.detail;
        for (const auto& [name, path] : {std::pair {std::string("{config}"), folder.appDir + "config.ini"},
                 std::pair {std::string("{root}"), folder.appDir + "Profiles\\"}})
            if (const auto at = detail.find(name); at != std::string::npos)
                detail.replace(at, name.size(), SystemForm(path));
        // The system's words for a missing file differ between systems: the text around them is checked.
        const std::string expected = StartupMessage + "\n\n" + detail;
        const auto reason = expected.find("{reason}");
        const std::string before = expected.substr(0, reason);
        const std::string after = reason == std::string::npos ? std::string() : expected.substr(reason + 8);
        REQUIRE(view.startupErrors.size() == 1);
        const std::string& shown = view.startupErrors[0];
        CHECK(shown.substr(0, before.size()) == before);
        CHECK(EndsWith(shown, after));
        if (reason == std::string::npos)
            CHECK(shown == expected);
        else
            CHECK_MESSAGE(shown.size() > before.size() + after.size() + 5, "a reason is given");
        CHECK_MESSAGE(view.defaultErrors.empty(), "no default error box");
    }
}

// All that a view was told, without the log's time stamps.
std::string Told(const RecordingView& view, bool started)
{
    std::string text = std::string(started ? "started" : "not started") + "\ncalls: " + view.CallOrder() + "\nrows:";
    for (const auto& row : view.rows)
        text += " [" + row.caption + "]";
    text += "\nstates: " + view.States() + " " + view.Enabled() + "\nlog:";
    for (const auto& line : view.LogSince(0))
        text += "\n  " + line;
    text += "\nentries:";
    for (const auto& entry : view.entries)
        text += " [" + entry + "]";
    text += "\nshown: " + view.shownText + "\nwatched:";
    for (const auto& path : view.watched)
        text += " [" + path + "]";
    for (const auto& error : view.defaultErrors)
        text += "\nerror: " + error;
    for (const auto& error : view.startupErrors)
        text += "\nstart-up error: " + error;
    return text;
}

// The start's reading begun early, on a thread of its own while a view makes its controls
// (BeginStart), tells the view what a start that reads for itself tells, in the same order: the
// rows, the log with the core's notices about the listing in their place, the list, the first
// profile applied, and each failure where it comes.
TEST_CASE("a start whose reading was begun early tells the view the same")
{
    struct Case {
        const char* name;
        std::function<void(const ProgramFolder&)> make;
        std::string lastLogged = {}; // the log's last line, where it matters
    };
    std::vector<Case> cases {
        {"profiles, and a typo in config.ini",
            [](const ProgramFolder& f) {
                f.Make({{"beta", "Sound=\"1\"\r\n"}, {"Alpha", "AutoSave=\"1\"\r\nSound=\"2\"\r\n"}},
                    ThreeOptions + "OPTION=\",x\"\r\n");
            }},
        {"an unreadable first profile", [](const ProgramFolder& f) { f.Make({{"_old", std::nullopt}, {"Anna", "AutoSave=\"1\"\r\n"}}); }},
        {"no config.ini", [](const ProgramFolder& f) { MakeFolder(f.appDir + "Profiles/A"); }},
        {"a root without profiles", [](const ProgramFolder& f) { f.Make({}); MakeFolder(f.appDir + "Profiles"); }},
        {"no root", [](const ProgramFolder& f) { f.Config(ThreeOptions); }},
    };
    if (NamesAreAnyBytes())
        cases.push_back({"a folder no profile can have", [](const ProgramFolder& f) {
                             f.Make({{"Back\\slash", std::nullopt}, {"B", "Music=\"1\"\r\n"}});
                         },
            " : The folder \"Back\\slash\" is not listed: no profile can be opened under that name"});
    for (const auto& test : cases) {
        INFO(std::string(test.name));
        ProgramFolder folder;
        test.make(folder);
        RecordingView alone;
        WindowController readingItself(alone);
        const bool startedAlone = readingItself.Start(folder.appDir, "HELP");
        RecordingView early;
        WindowController begunEarly(early);
        begunEarly.BeginStart(folder.appDir);
        const bool startedEarly = begunEarly.Start(folder.appDir, "HELP");
        CHECK(Told(early, startedEarly) == Told(alone, startedAlone));
        CHECK(begunEarly.ProfileNames() == readingItself.ProfileNames());
        if (!test.lastLogged.empty())
            CHECK(early.LogSince(early.log.size() - 1) == std::vector<std::string> {test.lastLogged});
    }
}

// The root's fingerprint is taken before the early listing: a folder made after that listing and
// before Start is found by the first look at the root, as one made during any listing is.
TEST_CASE_FIXTURE(Window, "a folder made while the window is being made is listed at the first look")
{
    folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
    logic.BeginStart(folder.appDir);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the listing of one folder is long done
    MakeFolder(folder.appDir + "Profiles/B");
    // Past the file times' granularity: only a fingerprint that moved has the root listed again.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    REQUIRE(logic.Start(folder.appDir));
    logic.ProfileRootMayHaveChanged();
    CHECK(view.entries == (std::vector<std::string> {"A", "B"}));
    CHECK(view.shownText == std::string("A"));
}

// A first profile that cannot be read (a folder without its file, sorting first) is reported as a
// failed pick is: the window opens, its rows show no state and take no click.
TEST_CASE_FIXTURE(Window, "an unreadable first profile is a failed pick")
{
    Start({{"_old", std::nullopt}, {"Anna", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
    CHECK_MESSAGE(view.startupErrors.empty(), "no start-up message");
    CHECK(view.defaultErrors == (std::vector<std::string> {OpenError(folder.ProfileFile("_old"))}));
    CHECK(view.entries == (std::vector<std::string> {"_old", "Anna"}));
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("---xxx"), "no state, disabled");

    view.Pick(logic, 1);
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("10-++x"), "the next profile is applied");
}

// A successful save is logged with the profile's name; a failed one is not.
TEST_CASE_FIXTURE(Window, "a save is logged")
{
    Start({{"Anna", "AutoSave=\"1\"\r\n"}, {"Broken", std::nullopt}});
    const std::size_t logLines = view.log.size();
    logic.SaveClicked();
    REQUIRE(view.log.size() == logLines + 1);
    CHECK_MESSAGE(EndsWith(view.log.back(), " : Profile Saved (\"Anna\")"), view.log.back());
    view.Pick(logic, 1);
    logic.SaveClicked();
    CHECK_MESSAGE(view.log.size() == logLines + 1, "a failed save is not logged");
}

// Picking entries applies their files; a row whose key has no line in the picked profile shows no
// state and is disabled until a profile with that line is picked.
TEST_CASE_FIXTURE(Window, "pick applies")
{
    Start({
        {"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n"},
        {"B", "AutoSave=\"0\"\r\n"},
        {"C", "Name=\"x\"\r\n"},
    });

    struct Step {
        int pick;
        std::string states;
        std::string enabled;
    };
    const std::vector<Step> steps {
        {0, "101", "+++"},
        {1, "0--", "+xx"},
        {2, "---", "xxx"},
        {0, "101", "+++"},
    };
    for (const auto& step : steps) {
        view.Pick(logic, step.pick);
        const std::string after = "after picking " + view.entries.at(static_cast<std::size_t>(step.pick));
        CHECK_MESSAGE(view.States() == step.states, ("states " + after));
        CHECK_MESSAGE(view.Enabled() == step.enabled, ("enabled rows " + after));
    }
    CHECK_MESSAGE(view.defaultErrors.empty(), "no error shown");
}

// The entry already shown, picked again, is applied again: unsaved clicks are replaced by the file.
TEST_CASE_FIXTURE(Window, "picking the shown entry applies it")
{
    Start({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
    view.SetOff(0);
    view.SetOn(1);
    view.Pick(logic, 0);
    CHECK_MESSAGE(view.States() == std::string("10-"), "the file's states are shown again");
}

// The profile read and written is the one of the picked entry, never the one its text names.
TEST_CASE_FIXTURE(Window, "the picked entry is read and written, not the shown text" * doctest::skip(!NamesAreAnyBytes()))
{
    // Two folder names that are not UTF-8 and look the same on screen.
    const std::string first = "Zo\xe9", second = "Zo\xeb";
    Start({{first, "AutoSave=\"1\"\r\n"}, {second, "AutoSave=\"0\"\r\nSound=\"1\"\r\n"}});
    CHECK_MESSAGE(view.entries == (std::vector<std::string> {first, second}), "both listed");

    view.picked = 1;
    view.shownText = first; // what a box that shows both alike might give back
    logic.ProfilePicked();
    CHECK_MESSAGE(view.States() == std::string("01-"), "the second entry's file is applied");

    view.Click(logic, 0, true);
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile(second)) == std::string("AutoSave=\"1\"\r\nSound=\"1\"\r\n"), "the second is saved");
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile(first)) == std::string("AutoSave=\"1\"\r\n"), "the first is untouched");
    CHECK_MESSAGE(view.defaultErrors.empty(), "no error shown");
}

// Text that no pick set (pasted, where a toolkit allows it) names the profile; a name that would
// leave the profile root is refused, and the rows no longer show the profile shown before.
TEST_CASE_FIXTURE(Window, "text not from an entry")
{
    Start({{"A", "AutoSave=\"1\"\r\n"}, {"B", "AutoSave=\"0\"\r\n"}});

    view.picked = -1;
    view.shownText = "B";
    logic.ProfilePicked();
    CHECK_MESSAGE(view.States() == std::string("0--"), "the named profile is applied");

    view.shownText = "../Profiles/A";
    logic.ProfilePicked();
    CHECK_MESSAGE(view.defaultErrors == (std::vector<std::string> {"Invalid profile name \"../Profiles/A\""}), "refused");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("---xxx"), "no row shows a state to be saved");
}

// Pasted text that shows as one entry names it by its bytes; text that shows as two entries, or
// that other bytes would show as, cannot tell which folder it means and is refused.
#ifndef _WIN32
TEST_CASE_FIXTURE(Window, "pasted text that looks like several names")
{
    // Names not in UTF-8 are read in Windows-1250, the code page of the Hungarian language.
    const std::string lcAll = getenv("LC_ALL") ? getenv("LC_ALL") : "";
    setenv("LC_ALL", "hu_HU.UTF-8", 1);
    // "Zoé" in Windows-1250 and in UTF-8, and two names that show alike in Windows-1250.
    Start({
        {"Zo\xe9", "AutoSave=\"1\"\r\n"},
        {"Zo\xc3\xa9", "AutoSave=\"0\"\r\n"},
        {"Zo\x81", "Sound=\"1\"\r\n"},
        {"Zo\x83", "Sound=\"0\"\r\n"},
    });

    struct Case {
        const char* pasted;
        const char* states; // the rows afterwards, "" when refused
    };
    const Case cases[] = {
        {"Zo\xc3\xa9", ""},     // both "Zo\xe9" and "Zo\xc3\xa9" show as "Zoé"
        {"Zo\xef\xbf\xbd", ""}, // U+FFFD: "Zo\x81" and "Zo\x83" both show so
        {"Z\xc3\xb3", ""},      // "Zó" is not listed, and "Z\xf3" would show as it
        {"Bence", "---"},       // not listed, and only these bytes show so: the usual open error
    };
    for (const auto& c : cases) {
        INFO(c.pasted);
        view.defaultErrors.clear();
        view.picked = -1;
        view.shownText = c.pasted;
        logic.ProfilePicked();
        REQUIRE(view.defaultErrors.size() == 1);
        if (*c.states == '\0')
            CHECK(view.defaultErrors[0] == "Ambiguous profile name \"" + std::string(c.pasted) + "\"");
        else
            CHECK(view.defaultErrors[0].rfind("Cannot open file", 0) == 0);
    }
    if (lcAll.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", lcAll.c_str(), 1);
}
#endif

// "Ki" on a row, then "Mentés": only the clicked row's line changes, every other byte and line break
// stays; a row without a line adds none.
TEST_CASE_FIXTURE(Window, "save writes the rows")
{
    Start({{"A", "; A\nAutoSave=\"1\"\nName=\"x\"\r\nSound = \"1\" ; loud\rlast"}});
    CHECK_MESSAGE(view.States() == std::string("11-"), "applied");
    CHECK_MESSAGE(view.Enabled() == std::string("++x"), "Music has no line");

    view.Click(logic, 0, false);
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile("A")) == std::string("; A\nAutoSave=\"0\"\nName=\"x\"\r\nSound = \"1\" ; loud\rlast"), "the saved bytes");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("01-++x"), "the rows show the saved file");
    CHECK_MESSAGE(view.defaultErrors.empty(), "no error shown");
}

// The save writes into the profile whose rows are shown, whatever the box shows by then: a box moved
// by a wheel turn or an arrow key whose pick has not reached the logic yet does not take the clicks
// (which would be dropped, the rows reloaded from the other profile, nothing asked).
TEST_CASE_FIXTURE(Window, "the save names the profile the rows show")
{
    Start({{"A", "AutoSave=\"1\"\r\n"}, {"B", "AutoSave=\"1\"\r\n"}});
    view.Click(logic, 0, false);
    view.picked = 1;
    view.shownText = "B";
    logic.SaveClicked();
    CHECK(ReadBytes(folder.ProfileFile("A")) == std::string("AutoSave=\"0\"\r\n"));
    CHECK(ReadBytes(folder.ProfileFile("B")) == std::string("AutoSave=\"1\"\r\n"));
    CHECK(view.LogSince(view.log.size() - 1) == std::vector<std::string> {" : Profile Saved (\"A\")"});
    CHECK(!view.unsaved);
    // The pick then reaches the logic: B is shown, nothing asked.
    logic.ProfilePicked();
    CHECK(view.States() + view.Enabled() == std::string("1--+xx"));
    CHECK(view.questions.empty());
    CHECK(view.defaultErrors.empty());
}

// "Mentés" with no row clicked, or with rows clicked back to the state the file holds, writes nothing:
// the file keeps its inode, bytes and modification time; the rows still show the file.
TEST_CASE_FIXTURE(Window, "a save that changes nothing writes nothing")
{
    const std::string bytes = "AutoSave=\"1\"\nSound=\"2\"\n";
    Start({{"A", bytes}});
    const std::string file = folder.ProfileFile("A");
    SetModificationStampToPast(file);
    const std::string identity = ::FileIdentity(file), stamp = ModificationStamp(file);
    logic.SaveClicked();
    view.Click(logic, 0, false);
    view.Click(logic, 0, true); // back to what the file holds
    view.Click(logic, 1, false);
    logic.SaveClicked();
    CHECK(ReadBytes(file) == bytes);
    CHECK(::FileIdentity(file) == identity);
    CHECK(ModificationStamp(file) == stamp);
    CHECK(FolderEntries(folder.appDir + "Profiles/A") == std::vector<std::string> {"A.PLR"});
    CHECK(view.States() + view.Enabled() == std::string("10-++x"));
    CHECK(view.defaultErrors.empty());
}

// A failed apply leaves every row without a state and disabled, the box keeps the picked entry, and
// a save of it fails the same way without creating anything; the program goes on.
TEST_CASE_FIXTURE(Window, "failed apply and save")
{
    Start({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}, {"Broken", std::nullopt}});
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("10-++x"), "A applied");

    view.Pick(logic, 1);
    const std::string openError = OpenError(folder.ProfileFile("Broken"));
    CHECK_MESSAGE(view.defaultErrors == (std::vector<std::string> {openError}), "the open error, with a full stop");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("---xxx"), "no row keeps A's state");

    logic.SaveClicked();
    CHECK_MESSAGE(view.defaultErrors == (std::vector<std::string> {openError, openError}), "the save fails the same way");
    CHECK_MESSAGE(FolderEntries(folder.appDir + "Profiles/Broken") == (std::vector<std::string> {}), "nothing created");

    view.Pick(logic, 0);
    view.Click(logic, 0, false);
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile("A")) == std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"), "the program goes on");
    CHECK_MESSAGE(view.defaultErrors.size() == std::size_t(2), "no further error");
    CHECK_MESSAGE(view.startupErrors.empty(), "no start-up message after start-up");
}

namespace {

// Another program replacing the shown file by a rename.
void ReplaceByRename(const std::string& path, const std::string& bytes)
{
    WriteBytes(path + ".new", bytes);
    std::filesystem::rename(std::filesystem::path(path + ".new"), std::filesystem::path(path));
}

// A path with "/" for every separator, to compare paths made on either system.
std::string Slashed(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

const std::string Reloaded = " : Profile \"A\" reloaded: changed by another program";

} // namespace

// The rows follow the shown file: those the user did not click show the file's state, a clicked
// row keeps the user's; a line that goes away disables its row, one that appears enables it; each
// reload is logged with the profile's name, and a notice without a change changes nothing.
TEST_CASE_FIXTURE(Window, "rows follow the shown file")
{
    Start({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n"}});
    const std::string file = folder.ProfileFile("A");
    std::vector<std::string> watched;
    for (const auto& path : view.watched)
        watched.push_back(Slashed(path));
    CHECK_MESSAGE(watched == (std::vector<std::string> {Slashed(file), Slashed(folder.appDir + "Profiles/A/"), Slashed(folder.appDir + "Profiles/"), Slashed(folder.appDir + "config.ini")}),
        "the file, its folder, the root and config.ini are watched");
    view.Click(logic, 2, false);

    struct Step {
        const char* how;
        bool inPlace;
        std::string bytes;
        std::string rows; // states, then enabled
    };
    const std::vector<Step> steps {
        {"replaced by a rename", false, "AutoSave=\"0\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n", "010+++"},
        {"written in place, a line gone", true, "AutoSave=\"1\"\nMusic=\"1\"\n", "1-0+x+"},
        {"replaced again, the line back", false, "Sound=\"1\"\nAutoSave=\"1\"\nMusic=\"1\"\n", "110+++"},
    };
    for (const auto& step : steps) {
        INFO("the file " << step.how);
        const std::size_t logged = view.log.size();
        if (step.inPlace)
            WriteBytes(file, step.bytes);
        else
            ReplaceByRename(file, step.bytes);
        logic.ShownFileMayHaveChanged();
        CHECK(view.States() + view.Enabled() == step.rows);
        CHECK(view.LogSince(logged) == (std::vector<std::string> {Reloaded}));
        logic.ShownFileMayHaveChanged();
        CHECK_MESSAGE(view.log.size() == logged + 1, "a notice without a change logs nothing");
    }

    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(file) == std::string("Sound=\"1\"\nAutoSave=\"1\"\nMusic=\"0\"\n"), "the click and the file saved");
    CHECK_MESSAGE(view.defaultErrors.empty(), "no error shown");
}

// The window's own save is not another program's change.
TEST_CASE_FIXTURE(Window, "the window's own save is not reported")
{
    Start({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
    view.Click(logic, 1, true);
    const std::size_t logged = view.log.size();
    logic.SaveClicked();
    logic.ShownFileMayHaveChanged();
    logic.ProfileRootMayHaveChanged();
    CHECK_MESSAGE(view.LogSince(logged) == (std::vector<std::string> {" : Profile Saved (\"A\")"}), "only the save is logged");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("11-++x"), "the rows show the save");
}

// Another program changes the file after the rows last followed it: the save merges the clicks into
// the file as it is. The other program's change survives, the user's click wins on an option both
// changed, and a row shown without a line is not written when an editor added its line meanwhile.
TEST_CASE_FIXTURE(Window, "the save merges the clicks into the file as it is")
{
    Start({{"A", "AutoSave=\"0\"\r\nSound=\"0\"\r\n"}});
    view.Click(logic, 0, false);
    view.Click(logic, 1, true);
    WriteBytes(folder.ProfileFile("A"), "AutoSave=\"1\"\nSound=\"0\"\nMusic=\"1\"\n; editor\n");
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile("A")) == std::string("AutoSave=\"0\"\nSound=\"1\"\nMusic=\"1\"\n; editor\n"),
        "both changes kept");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("011+++"), "the rows show the file");

    // A clicked key whose line went away meanwhile is left out, and the log says so.
    view.Click(logic, 2, false);
    view.Click(logic, 1, false);
    WriteBytes(folder.ProfileFile("A"), "AutoSave=\"0\"\nSound=\"1\"\n");
    const std::size_t logged = view.log.size();
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile("A")) == std::string("AutoSave=\"0\"\nSound=\"0\"\n"), "the other click saved");
    CHECK_MESSAGE(view.LogSince(logged) == (std::vector<std::string> {" : Option \"Music\" not saved: its line is gone from profile \"A\"", " : Profile Saved (\"A\")"}),
        "the left-out click is logged, then the save");
    CHECK_MESSAGE(view.defaultErrors.empty(), "no error shown");
}

// Every case of the save table, through the window: the user clicks each row whose shown state
// differs from the case's, then saves. A file that nobody else touched gets the same bytes.
TEST_CASE("an untouched file gets the bytes of the save table")
{
    for (const auto& row : savecases::SaveCases()) {
        INFO(std::string(row.name));
        std::string config = "ROOT=\"Profiles\\\"\r\n";
        for (const auto& key : row.keys)
            config += "OPTION=\"" + key + ",Caption\"\r\n";
        Window window;
        window.Start({{"P", row.profile}}, config);
        auto& [folder, view, logic] = window;
        for (std::size_t slot = 0; slot < view.rows.size(); ++slot) {
            const bool on = row.states[slot] == '1';
            const auto shown = view.rows[slot].state;
            if (view.rows[slot].enabled && shown != (on ? RecordingView::State::On : RecordingView::State::Off))
                view.Click(logic, static_cast<int>(slot), on);
        }
        logic.SaveClicked();
        CHECK(ReadBytes(folder.ProfileFile("P")) == row.saved);
        CHECK(FolderEntries(folder.appDir + "Profiles/P") == (std::vector<std::string> {"P.PLR"}));
        CHECK(view.defaultErrors.empty());
    }
}

// Anna is shown; Bence's file is away when the user picks Bence: the rows show no state and take no
// click. The file comes back and "Mentés" writes nothing of Anna's into it; when the window notices
// the file is back, the rows show it.
TEST_CASE_FIXTURE(Window, "a failed pick leaves nothing of another profile to save")
{
    Start({{"Anna", "AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n"}, {"Bence", "AutoSave=\"0\"\nSound=\"0\"\nMusic=\"0\"\n"}});
    const auto bence = std::filesystem::path(folder.ProfileFile("Bence"));
    auto away = bence;
    away += ".away";
    CHECK_MESSAGE(view.States() == std::string("111"), "Anna shown");

    std::filesystem::rename(bence, away);
    view.Pick(logic, 1);
    CHECK_MESSAGE(view.defaultErrors.size() == std::size_t(1), "the open error");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("---xxx"), "no state shown, no click taken");
    CHECK_MESSAGE(Slashed(view.watched.empty() ? std::string() : view.watched.front()) == Slashed(folder.ProfileFile("Bence")),
        "Bence's file is watched");

    std::filesystem::rename(away, bence);
    logic.SaveClicked();
    CHECK_MESSAGE(ReadBytes(folder.ProfileFile("Bence")) == std::string("AutoSave=\"0\"\nSound=\"0\"\nMusic=\"0\"\n"),
        "only Bence's own states");
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("000+++"), "the rows show Bence");

    view.Pick(logic, 0);
    std::filesystem::rename(bence, away);
    view.Pick(logic, 1);
    std::filesystem::rename(away, bence);
    const std::size_t logged = view.log.size();
    logic.ShownFileMayHaveChanged();
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("000+++"), "the rows follow the file once it is back");
    CHECK_MESSAGE(view.LogSince(logged) == (std::vector<std::string> {" : Profile \"Bence\" reloaded: its file can be read again"}),
        "logged");
}

// The shown file deleted: the rows and the clicks stay, the log says so once, and a save gives the
// open error. When the file comes back, the rows follow it again.
TEST_CASE_FIXTURE(Window, "the shown file gone keeps the rows")
{
    Start({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
    const std::string file = folder.ProfileFile("A");
    view.Click(logic, 1, true);
    const std::size_t logged = view.log.size();

    std::filesystem::remove(std::filesystem::path(file));
    logic.ShownFileMayHaveChanged();
    logic.ShownFileMayHaveChanged();
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("11-++x"), "the rows stay");
    const auto lines = view.LogSince(logged);
    REQUIRE_MESSAGE(lines.size() == std::size_t(1), "logged once");
    CHECK_MESSAGE(lines[0].rfind(" : Profile \"A\" cannot be read, rows kept: Cannot open file", 0) == 0, lines[0]);
    logic.SaveClicked();
    REQUIRE_MESSAGE(view.defaultErrors.size() == std::size_t(1), "the save gives the open error");
    CHECK_MESSAGE(view.defaultErrors[0].rfind("Cannot open file", 0) == 0, view.defaultErrors[0]);
    CHECK_MESSAGE(!std::filesystem::exists(std::filesystem::path(file)), "nothing created");

    WriteBytes(file, "AutoSave=\"0\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n");
    logic.ShownFileMayHaveChanged();
    CHECK_MESSAGE(view.States() + view.Enabled() == std::string("011+++"), "the file again, the click kept");
    CHECK_MESSAGE(view.LogSince(logged).back() == std::string(" : Profile \"A\" reloaded: its file can be read again"), "logged");
}

// The shown file deleted and put back as it was (a sync tool, an undo): nothing on the rows changes,
// but the log's last word on it is no longer "cannot be read".
TEST_CASE_FIXTURE(Window, "a deleted file that comes back unchanged is logged")
{
    const std::string bytes = "AutoSave=\"1\"\r\nSound=\"0\"\r\n";
    Start({{"A", bytes}});
    const std::string file = folder.ProfileFile("A");
    const std::size_t logged = view.log.size();
    std::filesystem::remove(std::filesystem::path(file));
    logic.ShownFileMayHaveChanged();
    WriteBytes(file, bytes);
    logic.ShownFileMayHaveChanged();
    const auto lines = view.LogSince(logged);
    REQUIRE_MESSAGE(lines.size() == std::size_t(2), "gone, then back");
    CHECK_MESSAGE(lines[0].rfind(" : Profile \"A\" cannot be read, rows kept: ", 0) == 0, lines[0]);
    CHECK(lines[1] == std::string(" : Profile \"A\" reloaded: its file can be read again"));
    CHECK(view.States() + view.Enabled() == std::string("10-++x"));
    // Gone again: told again.
    std::filesystem::remove(std::filesystem::path(file));
    logic.ShownFileMayHaveChanged();
    CHECK(view.LogSince(logged).size() == std::size_t(3));
}

// Profile folders created and removed while the window is open: the list follows in its order,
// the shown entry stays shown (also when its own folder went away), and the rows are not touched.
TEST_CASE_FIXTURE(Window, "the profile list follows the root")
{
    Start({{"A", "AutoSave=\"1\"\r\n"}, {"C", "AutoSave=\"0\"\r\nSound=\"1\"\r\n"}});
    view.Pick(logic, 1);
    view.Click(logic, 0, true);

    struct Step {
        const char* what;
        std::string make, remove;
        std::vector<std::string> entries;
        std::vector<std::string> logged;
    };
    const std::vector<Step> steps {
        {"a folder created", "B", "", {"A", "B", "C"}, {" : Profile \"B\" added"}},
        {"the shown folder removed", "", "C", {"A", "B", "C"}, {}},
        {"another folder removed", "", "A", {"B", "C"}, {" : Profile \"A\" removed"}},
        {"nothing changed", "", "", {"B", "C"}, {}},
    };
    for (const auto& step : steps) {
        INFO("after: " << step.what);
        if (!step.make.empty())
            MakeFolder(folder.appDir + "Profiles/" + step.make);
        if (!step.remove.empty())
            std::filesystem::remove_all(std::filesystem::path(folder.appDir + "Profiles/" + step.remove));
        const std::size_t logged = view.log.size();
        logic.ProfileRootMayHaveChanged();
        CHECK(view.entries == step.entries);
        CHECK(view.shownText == std::string("C"));
        CHECK(view.LogSince(logged) == step.logged);
        CHECK(view.States() + view.Enabled() == std::string("11-++x"));
    }

    // Another entry picked: opening the list drops the folder that went away.
    view.Pick(logic, 0);
    logic.ProfileListOpened();
    CHECK_MESSAGE(view.entries == (std::vector<std::string> {"B"}), "the list once C is no longer shown");
    CHECK_MESSAGE(view.shownText == std::string("B"), "B shown");
}

// Many folders coming or going at once (a root of thousands moved away) are one line in the log,
// whatever their number; a few are still named one by one.
TEST_CASE_FIXTURE(Window, "many profiles at once are one line in the log")
{
    ProfileFiles profiles {{"A", "AutoSave=\"1\"\r\n"}};
    // Appended rather than "P" + ..., on which MinGW's GCC 12 gives a false -Wrestrict warning.
    for (int i = 0; i < 300; ++i)
        profiles.push_back({std::string("P").append(std::to_string(1000 + i)), std::nullopt});
    Start(profiles);
    struct Step {
        const char* what;
        int removeFrom, removeTo, makeFrom, makeTo;
        std::size_t entries;
        std::vector<std::string> logged;
    };
    const std::vector<Step> steps {
        {"300 removed", 1000, 1300, 0, 0, 1, {" : Profiles changed: 0 added, 300 removed"}},
        {"200 back", 0, 0, 1000, 1200, 201, {" : Profiles changed: 200 added, 0 removed"}},
        {"2 removed, 3 added", 1000, 1002, 2000, 2003, 202, {" : Profile \"P2000\" added", " : Profile \"P2001\" added", " : Profile \"P2002\" added", " : Profile \"P1000\" removed", " : Profile \"P1001\" removed"}},
        {"one more of each", 1002, 1003, 2003, 2004, 202, {" : Profile \"P2003\" added", " : Profile \"P1002\" removed"}},
    };
    for (const auto& step : steps) {
        INFO("after: " << std::string(step.what));
        for (int i = step.removeFrom; i < step.removeTo; ++i)
            std::filesystem::remove_all(std::filesystem::path(folder.appDir + "Profiles/P" + std::to_string(i)));
        for (int i = step.makeFrom; i < step.makeTo; ++i)
            MakeFolder(folder.appDir + "Profiles/P" + std::to_string(i));
        const std::size_t logged = view.log.size();
        logic.ProfileRootMayHaveChanged();
        CHECK(view.entries.size() == step.entries);
        CHECK(view.LogSince(logged) == step.logged);
        CHECK(view.shownText == std::string("A"));
    }
}

// config.ini is read once, at the start: an edit while the window is open is told in the log once,
// with what applies it, and changes nothing on screen.
TEST_CASE_FIXTURE(Window, "an edit of config.ini is logged once")
{
    Start({{"A", "AutoSave=\"1\"\r\n"}});
    const std::size_t logged = view.log.size();
    logic.ShownFileMayHaveChanged();
    CHECK_MESSAGE(view.log.size() == logged, "nothing logged while config.ini is as it was");
    folder.Config(ThreeOptions + "OPTION=\"New,Uj\"\r\n");
    logic.ShownFileMayHaveChanged();
    logic.ShownFileMayHaveChanged();
    CHECK(view.LogSince(logged) == (std::vector<std::string> {" : config.ini changed: restart to apply it"}));
    CHECK_MESSAGE(view.rows.size() == std::size_t(3), "the rows stay as started");
    std::filesystem::remove(std::filesystem::path(folder.appDir + "config.ini"));
    logic.ShownFileMayHaveChanged();
    CHECK(view.LogSince(logged + 1) == (std::vector<std::string> {" : config.ini removed: the window goes on as started"}));
    CHECK(view.States() == std::string("1--"));
}

TEST_CASE("typed characters are dropped")
{
    RecordingView view;
    WindowController logic(view);
    for (const char32_t typed : {U'a', U'Z', U'1', U'\b', U'\r', U' ', U'\x16', U'\u00e9', U'\u0151', U'\U0001F600'}) {
        char32_t key = typed;
        logic.FilterTypedKey(key);
        CHECK_MESSAGE(static_cast<unsigned long>(key) == 0ul, ("typed character " + std::to_string(static_cast<unsigned long>(typed))));
    }
}

TEST_CASE("the default error text gains a full stop")
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"Stream write error", "Stream write error."},
        {"Done.", "Done."},
        {"(x)", "(x)"},
        {"Hiba!", "Hiba!"},
        {"a/", "a/."},
        {"\"x\"", "\"x\""},
        {"a-", "a-"},
        {"\xc3\xa9", "\xc3\xa9."},
        {"", ""},
    };
    for (const auto& [error, shown] : cases)
        CHECK_MESSAGE(DefaultErrorText(error) == shown, "the shown text of \"" << error << "\"");
}

// A click the file does not hold yet shows in the title until a save, an applied profile, or a
// failed pick (whose rows hold nothing to save).
TEST_CASE_FIXTURE(Window, "unsaved clicks are shown")
{
    Start({{"A", "AutoSave=\"1\"\r\n"}, {"B", "AutoSave=\"0\"\r\n"}, {"C", std::nullopt}});
    CHECK_MESSAGE(!view.unsaved, "nothing to save after start-up");

    struct Step {
        const char* what;
        std::function<void()> act;
        bool unsaved;
    };
    const Step steps[] = {
        {"a click", [&] { view.Click(logic, 0, false); }, true},
        {"a save", [&] { logic.SaveClicked(); }, false},
        {"another click", [&] { view.Click(logic, 0, false); }, true},
        {"a pick that applies", [&] { view.Pick(logic, 1); }, false},
        {"a click on it", [&] { view.Click(logic, 0, true); }, true},
        {"a failed pick, which leaves nothing to save", [&] { view.Pick(logic, 2); }, false},
    };
    for (const auto& step : steps) {
        INFO(step.what);
        step.act();
        CHECK(view.unsaved == step.unsaved);
        CHECK(logic.Unsaved() == step.unsaved);
    }
}

// Clicks that no save has written are never dropped unasked: picking another profile (or the shown
// one again) and closing ask first. Save writes them into the profile the rows show and goes on;
// Discard goes on; Cancel keeps the box on the shown entry and the rows with their clicks.
TEST_CASE("switching or closing with unsaved clicks asks first")
{
    enum class Act { Switch,
        PickSame,
        Close };
    struct Case {
        const char* what;
        Act act;
        UnsavedAnswer answer;
        bool goesOn;        // switched, read again, or closing
        std::string alpha;  // Alpha's file afterwards
        std::string shown;  // the box's entry afterwards
        std::string states; // the rows afterwards
        bool unsaved;       // the title afterwards
        std::string question;
    };
    const std::string alphaBefore = "AutoSave=\"1\"\r\nSound=\"0\"\r\n";
    const std::string alphaSaved = "AutoSave=\"1\"\r\nSound=\"1\"\r\n";
    const std::string toBeta = "Profile \"Alpha\" has changes that are not saved. Save them before switching to profile \"Beta\"?";
    const std::string again = "Profile \"Alpha\" has changes that are not saved. Save them before reading it again?";
    const std::string closing = "Profile \"Alpha\" has changes that are not saved. Save them before closing?";
    const Case cases[] = {
        {"switch, Save", Act::Switch, UnsavedAnswer::Save, true, alphaSaved, "Beta", "00-", false, toBeta},
        {"switch, Discard", Act::Switch, UnsavedAnswer::Discard, true, alphaBefore, "Beta", "00-", false, toBeta},
        {"switch, Cancel", Act::Switch, UnsavedAnswer::Cancel, false, alphaBefore, "Alpha", "11-", true, toBeta},
        {"same entry, Save", Act::PickSame, UnsavedAnswer::Save, true, alphaSaved, "Alpha", "11-", false, again},
        {"same entry, Discard", Act::PickSame, UnsavedAnswer::Discard, true, alphaBefore, "Alpha", "10-", false, again},
        {"same entry, Cancel", Act::PickSame, UnsavedAnswer::Cancel, false, alphaBefore, "Alpha", "11-", true, again},
        {"close, Save", Act::Close, UnsavedAnswer::Save, true, alphaSaved, "Alpha", "11-", false, closing},
        {"close, Discard", Act::Close, UnsavedAnswer::Discard, true, alphaBefore, "Alpha", "11-", true, closing},
        {"close, Cancel", Act::Close, UnsavedAnswer::Cancel, false, alphaBefore, "Alpha", "11-", true, closing},
    };
    for (const auto& test : cases) {
        INFO(std::string(test.what));
        Window window;
        auto& [folder, view, logic] = window;
        window.Start({{"Alpha", alphaBefore}, {"Beta", "AutoSave=\"0\"\r\nSound=\"0\"\r\n"}});
        view.Click(logic, 1, true);
        view.answer = test.answer;
        if (test.act == Act::Close)
            CHECK(logic.CloseRequested() == test.goesOn);
        else
            view.Pick(logic, test.act == Act::Switch ? 1 : 0);
        CHECK(view.questions == std::vector<std::string> {test.question});
        CHECK(ReadBytes(folder.ProfileFile("Alpha")) == test.alpha);
        CHECK(ReadBytes(folder.ProfileFile("Beta")) == std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"));
        CHECK(view.shownText == test.shown);
        CHECK(view.entries.at(static_cast<std::size_t>(view.picked)) == test.shown);
        CHECK(view.States() == test.states);
        CHECK(view.unsaved == test.unsaved);
        CHECK(view.defaultErrors.empty());
        if (!test.goesOn) {
            // The click is still the user's: the next save writes it into the shown profile.
            logic.SaveClicked();
            CHECK(ReadBytes(folder.ProfileFile("Alpha")) == alphaSaved);
        }
    }
}

TEST_CASE_FIXTURE(Window, "nothing unsaved, nothing asked")
{
    Start({{"Alpha", "AutoSave=\"1\"\r\n"}, {"Beta", "AutoSave=\"0\"\r\n"}});
    view.answer = UnsavedAnswer::Cancel;
    view.Pick(logic, 1);
    view.Click(logic, 0, true);
    logic.SaveClicked();
    view.Pick(logic, 0);
    CHECK(view.shownText == "Alpha");
    CHECK(logic.CloseRequested());
    CHECK(view.questions.empty());
}

// Save answered, but the shown profile cannot be written: its error, and the window stays as it
// was, the click kept.
TEST_CASE("a failed save on the way keeps the window as it was")
{
    for (const bool closing : {false, true}) {
        INFO((closing ? "closing" : "switching"));
        Window window;
        auto& [folder, view, logic] = window;
        window.Start({{"Alpha", "AutoSave=\"1\"\r\n"}, {"Beta", "AutoSave=\"0\"\r\n"}});
        view.Click(logic, 0, false);
        std::filesystem::remove(folder.ProfileFile("Alpha"));
        view.answer = UnsavedAnswer::Save;
        if (closing)
            CHECK(!logic.CloseRequested());
        else
            view.Pick(logic, 1);
        CHECK(view.questions.size() == std::size_t(1));
        CHECK(view.defaultErrors == std::vector<std::string> {OpenError(folder.ProfileFile("Alpha"))});
        CHECK(view.shownText == "Alpha");
        CHECK(view.States() == std::string("0--"));
        CHECK(view.unsaved);
        CHECK(!std::filesystem::exists(folder.ProfileFile("Alpha")));
    }
}

// Another program's save holds the file's lock for a while: the save waits, and all along the view
// is asked to keep answering; a click or a close request that comes in meanwhile starts nothing.
// The wait is told in the log; once the lock is let go the save is done.
TEST_CASE_FIXTURE(Window, "a save's lock wait keeps the window answering")
{
    Start({{"Alpha", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
    const std::string path = folder.ProfileFile("Alpha");
    std::atomic<bool> locked = false;
    std::thread other([&] {
        const FileLock held(path);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    while (!locked)
        std::this_thread::yield();
    view.Click(logic, 1, true);
    view.Click(logic, 0, false);
    int refusedCloses = 0;
    view.duringWait = [&] {
        if (view.waitCalls == 2) {
            logic.SaveClicked(); // a second save of the same clicks
            refusedCloses += logic.CloseRequested() ? 0 : 1;
        }
    };
    const std::size_t logFrom = view.log.size();
    logic.SaveClicked();
    other.join();
    CHECK(ReadBytes(path) == std::string("AutoSave=\"0\"\r\nSound=\"1\"\r\n"));
    REQUIRE(view.waits.size() == std::size_t(1));
    CHECK(view.waits[0] >= 5); // about every 100 ms
    CHECK(view.waitCalls == 0);
    CHECK(refusedCloses == 1);
    CHECK(view.questions.empty());
    CHECK(view.defaultErrors.empty());
    CHECK(view.LogSince(logFrom)
        == std::vector<std::string> {" : Waiting for another program to finish saving \"" + path + "\" ...", " : Profile Saved (\"Alpha\")"});
    CHECK(!view.unsaved);
}

// Another program is in the middle of a save of the shown file (its journal lies beside the file,
// its lock is held) when the window looks at the file again: the re-read waits for that save to
// end, and all along the view is asked to keep answering; a pick that comes in meanwhile starts
// nothing. Once the other program is done, the rows show what it wrote.
TEST_CASE_FIXTURE(Window, "a re-read that waits for another program's save keeps the window answering")
{
    Start({{"Alpha", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}, {"Beta", "AutoSave=\"0\"\r\n"}});
    const std::filesystem::path path = folder.ProfileFile("Alpha");
    const std::filesystem::path journal = path.parent_path() / ("." + path.filename().string() + ".optswitch-journal");
    std::atomic<bool> locked = false;
    std::thread other([&] {
        {
            const FileLock held(path.string());
            WriteBytes(journal.string(), "a save under way");
            WriteBytes(path.string(), "AutoSave=\"0\"\r\nSound=\"1\"\r\n");
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::filesystem::remove(journal);
        }
    });
    while (!locked)
        std::this_thread::yield();
    view.duringWait = [&] {
        if (view.waitCalls == 2)
            view.Pick(logic, 1);
    };
    const std::size_t logFrom = view.log.size();
    logic.ShownFileMayHaveChanged();
    other.join();
    REQUIRE(view.waits.size() == std::size_t(1));
    CHECK(view.waits[0] >= 20);
    CHECK(view.shownText == "Alpha");
    CHECK(view.States() == std::string("01-"));
    CHECK(view.LogSince(logFrom)
        == std::vector<std::string> {" : Waiting for another program to finish saving \"" + path.string() + "\" ...",
            " : Profile \"Alpha\" reloaded: changed by another program"});
    CHECK(view.defaultErrors.empty());
}
