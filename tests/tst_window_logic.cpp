// The window's logic (TfMainLogic) on real files in temporary folders, driven through a view that
// records what it is told and plays the user's part (clicks, picks, typed keys). No toolkit.
#include "save_cases.h"
#include "test_files.h"
#include "window/tfmain_logic.h"

#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace optswitch;
using namespace testfiles;

namespace {

int failures = 0;
std::string currentTest;

void Check(bool ok, const std::string& what, const std::string& detail = {})
{
    if (ok)
        return;
    ++failures;
    std::cout << "FAIL: " << currentTest << ": " << what << (detail.empty() ? "" : "\n    " + detail) << "\n";
}

std::ostream& operator<<(std::ostream& out, const std::vector<std::string>& list)
{
    out << "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        out << (i ? ", " : "") << "\"" << list[i] << "\"";
    return out << "]";
}

template <class A, class B>
void CheckEqual(const A& actual, const B& expected, const std::string& what)
{
    std::ostringstream detail;
    if (!(actual == expected)) {
        detail << "actual:   " << actual << "\n    expected: " << expected;
        Check(false, what, detail.str());
    }
}

// A view that keeps what the logic shows, as a toolkit's window would, and records the order of calls.
class RecordingView : public TfMainView {
public:
    enum class State { None, On, Off };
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
    std::vector<std::string> startupErrors; // "caption|text"
    std::vector<std::string> calls;         // the kind of each call, in order

    void CreateRow(int slot, const std::string& caption) override
    {
        Check(slot == static_cast<int>(rows.size()), "rows are created in slot order");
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
        Check(!timeStamp.empty() && timeStamp.find(" : ") == std::string::npos, "a time stamp of its own", timeStamp);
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

    // The user picks entry `index` from the list (the box shows its text).
    void Pick(TfMainLogic& logic, int index)
    {
        picked = index;
        shownText = entries.at(static_cast<std::size_t>(index));
        logic.ProfilesChange();
    }

    // The user clicks "Be" (`on`) or "Ki" in row `slot`.
    void Click(TfMainLogic& logic, int slot, bool on)
    {
        Check(rows.at(slot).enabled, "a click on an enabled row");
        rows.at(slot).state = on ? State::On : State::Off;
        logic.OptionClick(slot);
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
            text += row.state == State::On ? '1' : row.state == State::Off ? '0' : '-';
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

// A program folder with "config.ini" and profiles, in a fresh temporary folder.
struct ProgramFolder {
    std::string appDir;

    ProgramFolder()
    {
        std::random_device random;
        const auto path = std::filesystem::temp_directory_path() / ("tst_window_logic-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        appDir = path.string() + "/";
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(appDir, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    void Config(const std::string& bytes) const { WriteBytes(appDir + "config.ini", bytes); }
    std::string ProfileFile(const std::string& name) const { return appDir + "Profiles/" + name + "/" + name + ".PLR"; }
    void Profile(const std::string& name, const std::string& bytes) const
    {
        MakeFolder(appDir + "Profiles/" + name);
        WriteBytes(ProfileFile(name), bytes);
    }
};

const std::string ThreeOptions = "ROOT=\"Profiles\\\"\r\n"
                                 "OPTION=\"AutoSave,Automatikus ment\xc3\xa9s\"\r\n"
                                 "; a comment\r\n"
                                 "OPTION=\"Sound, Hang\"\r\n"
                                 "OPTION=\"Music,Zene\"\r\n";

const std::string StartupMessage = "Hiba|A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string OpenError(const std::string& path)
{
    return "Cannot open file \"" + path + "\". No such file or directory.";
}

// ---------------------------------------------------------------------------------------------

void StartupSequence()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("beta", "Sound=\"1\"\r\nAutoSave=\"0\"\r\n");
    folder.Profile("Alpha", "AutoSave=\"1\"\r\nSound=\"2\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);

    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    CheckEqual(view.CallOrder(), std::string("row,log,profiles"), "rows, then the log, then the profile box");
    CheckEqual(view.rows.size(), std::size_t(3), "one row per OPTION line");
    CheckEqual(view.rows.at(0).caption, std::string("Automatikus ment\xc3\xa9s (AutoSave)"), "caption of row 0");
    CheckEqual(view.rows.at(1).caption, std::string(" Hang (Sound)"), "caption of row 1 keeps its space");
    CheckEqual(view.rows.at(2).caption, std::string("Zene (Music)"), "caption of row 2");

    const std::vector<std::string> logEnds {" : Log Started", " : Root = \"Profiles\\\"",
        " : New Option Added (\"AutoSave,Automatikus ment\xc3\xa9s\")", " : New Option Added (\"Sound, Hang\")",
        " : New Option Added (\"Music,Zene\")"};
    CheckEqual(view.log.size(), logEnds.size(), "five log lines");
    for (std::size_t i = 0; i < logEnds.size() && i < view.log.size(); ++i) {
        Check(EndsWith(view.log[i], logEnds[i]), "log line " + std::to_string(i), view.log[i]);
        Check(view.log[i].size() > logEnds[i].size() + 4, "log line " + std::to_string(i) + " has a time stamp", view.log[i]);
    }

    CheckEqual(view.entries, std::vector<std::string> {"Alpha", "beta"}, "profiles by name, ignoring case");
    CheckEqual(logic.ProfileNames(), view.entries, "the logic keeps the listed names");
    CheckEqual(view.States(), std::string("10-"), "the first profile is applied");
    CheckEqual(view.Enabled(), std::string("++x"), "the row without a line is disabled");
    Check(view.defaultErrors.empty() && view.startupErrors.empty(), "no error shown");
}

void EmptyRootAndNoOptions()
{
    ProgramFolder folder;
    folder.Config("ROOT=\"\"\r\nOption=\"X,Y\"\r\n");
    MakeFolder(folder.appDir + "P");
    WriteBytes(folder.appDir + "P/P.PLR", "X=\"1\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);

    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    Check(view.rows.empty(), "no rows");
    CheckEqual(view.log.size(), std::size_t(2), "two log lines");
    if (view.log.size() == 2)
        Check(EndsWith(view.log[1], " : Root = \"\""), "the root is empty", view.log[1]);
    CheckEqual(view.entries, std::vector<std::string> {"P"}, "the program's own folder is the root");
}

void StartupFailures()
{
    struct Case {
        const char* name;
        bool writeConfig;
        std::vector<std::string> folders;
        std::string cause;
    };
    const std::vector<Case> cases {
        {"missing config.ini", false, {"A"}, "config.ini"},
        {"profile root without profiles", true, {}, "/.PLR"},
        {"first profile without its file", true, {"Empty", "Full"}, "Empty.PLR"},
        {"profile root missing", true, {"-"}, "Profiles"},
    };
    for (const auto& test : cases) {
        currentTest = std::string("StartupFailures: ") + test.name;
        ProgramFolder folder;
        if (test.writeConfig)
            folder.Config(ThreeOptions);
        for (const auto& name : test.folders)
            if (name != "-")
                MakeFolder(folder.appDir + "Profiles/" + name);
        if (test.folders.empty())
            MakeFolder(folder.appDir + "Profiles");
        for (const auto& name : {"A", "Full"})
            if (std::filesystem::exists(folder.appDir + "Profiles/" + name))
                WriteBytes(folder.ProfileFile(name), "AutoSave=\"1\"\r\n");
        RecordingView view;
        TfMainLogic logic(view);
        Check(!logic.FormCreate(folder.appDir), "start-up fails");
        CheckEqual(view.startupErrors, std::vector<std::string> {StartupMessage}, "the one start-up message");
        Check(view.defaultErrors.empty(), "no default error box");
    }
}

// Picking entries applies their files; a row whose key has no line in the picked profile shows no
// state and is disabled until a profile with that line is picked.
void PickApplies()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n");
    folder.Profile("B", "AutoSave=\"0\"\r\n");
    folder.Profile("C", "Name=\"x\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");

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
        CheckEqual(view.States(), step.states, "states " + after);
        CheckEqual(view.Enabled(), step.enabled, "enabled rows " + after);
    }
    Check(view.defaultErrors.empty(), "no error shown");
}

// The entry already shown, picked again, is applied again: unsaved clicks are replaced by the file.
void PickingTheShownEntryAppliesIt()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    view.SetOff(0);
    view.SetOn(1);
    view.Pick(logic, 0);
    CheckEqual(view.States(), std::string("10-"), "the file's states are shown again");
}

// The profile read and written is the one of the picked entry, never the one its text names.
void PickedEntryNotShownText()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    // Two folder names that are not UTF-8 and look the same on screen.
    const std::string first = "Zo\xe9", second = "Zo\xeb";
    folder.Profile(first, "AutoSave=\"1\"\r\n");
    folder.Profile(second, "AutoSave=\"0\"\r\nSound=\"1\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    CheckEqual(view.entries, std::vector<std::string> {first, second}, "both listed");

    view.picked = 1;
    view.shownText = first; // what a box that shows both alike might give back
    logic.ProfilesChange();
    CheckEqual(view.States(), std::string("01-"), "the second entry's file is applied");

    view.Click(logic, 0, true);
    logic.Button1Click();
    CheckEqual(ReadBytes(folder.ProfileFile(second)), std::string("AutoSave=\"1\"\r\nSound=\"1\"\r\n"), "the second is saved");
    CheckEqual(ReadBytes(folder.ProfileFile(first)), std::string("AutoSave=\"1\"\r\n"), "the first is untouched");
    Check(view.defaultErrors.empty(), "no error shown");
}

// Text that no pick set (pasted, where a toolkit allows it) names the profile; a name that would
// leave the profile root is refused, and the rows no longer show the profile shown before.
void TextNotFromAnEntry()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\n");
    folder.Profile("B", "AutoSave=\"0\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");

    view.picked = -1;
    view.shownText = "B";
    logic.ProfilesChange();
    CheckEqual(view.States(), std::string("0--"), "the named profile is applied");

    view.shownText = "../Profiles/A";
    logic.ProfilesChange();
    CheckEqual(view.defaultErrors, std::vector<std::string> {"Invalid profile name \"../Profiles/A\""}, "refused");
    CheckEqual(view.States() + view.Enabled(), std::string("---xxx"), "no row shows a state to be saved");
}

// "Ki" on a row, then "Mentés": only the declared option lines change; a row without a line adds none.
void SaveWritesTheRows()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "; A\nAutoSave=\"1\"\nName=\"x\"\r\nSound = \"1\" ; loud\rlast");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    CheckEqual(view.States(), std::string("11-"), "applied");
    CheckEqual(view.Enabled(), std::string("++x"), "Music has no line");

    view.Click(logic, 0, false);
    logic.Button1Click();
    CheckEqual(ReadBytes(folder.ProfileFile("A")), std::string("; A\r\nAutoSave=\"0\"\r\nName=\"x\"\r\nSound=\"1\"\r\nlast\r\n"),
        "the saved bytes");
    CheckEqual(view.States() + view.Enabled(), std::string("01-++x"), "the rows show the saved file");
    Check(view.defaultErrors.empty(), "no error shown");
}

// A failed apply leaves every row without a state and disabled, the box keeps the picked entry, and
// a save of it fails the same way without creating anything; the program goes on.
void FailedApplyAndSave()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n");
    MakeFolder(folder.appDir + "Profiles/Broken");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    CheckEqual(view.States() + view.Enabled(), std::string("10-++x"), "A applied");

    view.Pick(logic, 1);
    const std::string openError = OpenError(folder.ProfileFile("Broken"));
    CheckEqual(view.defaultErrors, std::vector<std::string> {openError}, "the open error, with a full stop");
    CheckEqual(view.States() + view.Enabled(), std::string("---xxx"), "no row keeps A's state");

    logic.Button1Click();
    CheckEqual(view.defaultErrors, std::vector<std::string> {openError, openError}, "the save fails the same way");
    CheckEqual(FolderEntries(folder.appDir + "Profiles/Broken"), std::vector<std::string> {}, "nothing created");

    view.Pick(logic, 0);
    view.Click(logic, 0, false);
    logic.Button1Click();
    CheckEqual(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"), "the program goes on");
    CheckEqual(view.defaultErrors.size(), std::size_t(2), "no further error");
    Check(view.startupErrors.empty(), "no start-up message after start-up");
}

// Another program replacing the shown file by a rename, then writing it in place.
void ReplaceByRename(const std::string& path, const std::string& bytes)
{
    WriteBytes(path + ".new", bytes);
    std::filesystem::rename(path + ".new", path);
}

const std::string Reloaded = " : Profile \"A\" reloaded: changed by another program";

// The rows follow the shown file: those the user did not click show the file's state, a clicked
// row keeps the user's; a line that goes away disables its row, one that appears enables it; each
// reload is logged with the profile's name, and a notice without a change changes nothing.
void RowsFollowTheFile()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    const std::string file = folder.ProfileFile("A");
    CheckEqual(view.watched, std::vector<std::string> {file, folder.appDir + "Profiles/A/", folder.appDir + "Profiles/"},
        "the file, its folder and the root are watched");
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
        const std::size_t logged = view.log.size();
        if (step.inPlace)
            WriteBytes(file, step.bytes);
        else
            ReplaceByRename(file, step.bytes);
        logic.ShownFileMayHaveChanged();
        CheckEqual(view.States() + view.Enabled(), step.rows, std::string("rows after the file was ") + step.how);
        CheckEqual(view.LogSince(logged), std::vector<std::string> {Reloaded}, std::string("logged: ") + step.how);
        logic.ShownFileMayHaveChanged();
        CheckEqual(view.log.size(), logged + 1, std::string("a notice without a change: ") + step.how);
    }

    logic.Button1Click();
    CheckEqual(ReadBytes(file), std::string("Sound=\"1\"\r\nAutoSave=\"1\"\r\nMusic=\"0\"\r\n"), "the click and the file saved");
    Check(view.defaultErrors.empty(), "no error shown");
}

// The window's own save is not another program's change.
void OwnSaveIsNotReported()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    view.Click(logic, 1, true);
    const std::size_t logged = view.log.size();
    logic.Button1Click();
    logic.ShownFileMayHaveChanged();
    logic.ProfileRootMayHaveChanged();
    CheckEqual(view.LogSince(logged), std::vector<std::string> {}, "nothing logged");
    CheckEqual(view.States() + view.Enabled(), std::string("11-++x"), "the rows show the save");
}

// Another program changes the file after the rows last followed it: the save merges the clicks into
// the file as it is. The other program's change survives, the user's click wins on an option both
// changed, and a row shown without a line is not written when an editor added its line meanwhile.
void SaveMergesIntoTheFileAsItIs()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"0\"\r\nSound=\"0\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    view.Click(logic, 0, false);
    view.Click(logic, 1, true);
    WriteBytes(folder.ProfileFile("A"), "AutoSave=\"1\"\nSound=\"0\"\nMusic=\"1\"\n; editor\n");
    logic.Button1Click();
    CheckEqual(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"0\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n; editor\r\n"),
        "both changes kept");
    CheckEqual(view.States() + view.Enabled(), std::string("011+++"), "the rows show the file");

    // A clicked key whose line went away meanwhile is left out, and the log says so.
    view.Click(logic, 2, false);
    view.Click(logic, 1, false);
    WriteBytes(folder.ProfileFile("A"), "AutoSave=\"0\"\nSound=\"1\"\n");
    const std::size_t logged = view.log.size();
    logic.Button1Click();
    CheckEqual(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"), "the other click saved");
    CheckEqual(view.LogSince(logged), std::vector<std::string> {" : Option \"Music\" not saved: its line is gone from profile \"A\""},
        "the left-out click is logged");
    Check(view.defaultErrors.empty(), "no error shown");
}

// Every case of the save table, through the window: the user clicks each row whose shown state
// differs from the case's, then saves. A file that nobody else touched gets the same bytes.
void UntouchedFileSaveTable()
{
    for (const auto& row : savecases::SaveCases()) {
        currentTest = std::string("UntouchedFileSaveTable: ") + row.name;
        ProgramFolder folder;
        std::string config = "ROOT=\"Profiles\\\"\r\n";
        for (const auto& key : row.keys)
            config += "OPTION=\"" + key + ",Caption\"\r\n";
        folder.Config(config);
        folder.Profile("P", row.profile);
        RecordingView view;
        TfMainLogic logic(view);
        Check(logic.FormCreate(folder.appDir), "start-up succeeds");
        for (std::size_t slot = 0; slot < view.rows.size(); ++slot) {
            const bool on = row.states[slot] == '1';
            const auto shown = view.rows[slot].state;
            if (view.rows[slot].enabled && shown != (on ? RecordingView::State::On : RecordingView::State::Off))
                view.Click(logic, static_cast<int>(slot), on);
        }
        logic.Button1Click();
        CheckEqual(ReadBytes(folder.ProfileFile("P")), row.saved, "the saved bytes");
        CheckEqual(FolderEntries(folder.appDir + "Profiles/P"), std::vector<std::string> {"P.PLR"}, "nothing beside the file");
        Check(view.defaultErrors.empty(), "no error shown");
    }
}

// Anna is shown; Bence's file is away when the user picks Bence: the rows show no state and take no
// click. The file comes back and "Mentés" writes nothing of Anna's into it; when the window notices
// the file is back, the rows show it.
void FailedPickSavesNothingOfAnother()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("Anna", "AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n");
    folder.Profile("Bence", "AutoSave=\"0\"\nSound=\"0\"\nMusic=\"0\"\n");
    const std::string bence = folder.ProfileFile("Bence");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    CheckEqual(view.States(), std::string("111"), "Anna shown");

    std::filesystem::rename(bence, bence + ".away");
    view.Pick(logic, 1);
    CheckEqual(view.defaultErrors, std::vector<std::string> {OpenError(bence)}, "the open error");
    CheckEqual(view.States() + view.Enabled(), std::string("---xxx"), "no state shown, no click taken");
    CheckEqual(view.watched.empty() ? std::string() : view.watched.front(), bence, "Bence's file is watched");

    std::filesystem::rename(bence + ".away", bence);
    logic.Button1Click();
    CheckEqual(ReadBytes(bence), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\nMusic=\"0\"\r\n"), "only Bence's own states");
    CheckEqual(view.States() + view.Enabled(), std::string("000+++"), "the rows show Bence");

    view.Pick(logic, 0);
    std::filesystem::rename(bence, bence + ".away");
    view.Pick(logic, 1);
    std::filesystem::rename(bence + ".away", bence);
    const std::size_t logged = view.log.size();
    logic.ShownFileMayHaveChanged();
    CheckEqual(view.States() + view.Enabled(), std::string("000+++"), "the rows follow the file once it is back");
    CheckEqual(view.LogSince(logged), std::vector<std::string> {" : Profile \"Bence\" reloaded: its file can be read again"},
        "logged");
}

// The shown file deleted: the rows and the clicks stay, the log says so once, and a save gives the
// open error. When the file comes back, the rows follow it again.
void ShownFileGoneKeepsTheRows()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n");
    const std::string file = folder.ProfileFile("A");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
    view.Click(logic, 1, true);
    const std::size_t logged = view.log.size();

    std::filesystem::remove(file);
    logic.ShownFileMayHaveChanged();
    logic.ShownFileMayHaveChanged();
    CheckEqual(view.States() + view.Enabled(), std::string("11-++x"), "the rows stay");
    const std::string openError = OpenError(file);
    CheckEqual(view.LogSince(logged),
        std::vector<std::string> {" : Profile \"A\" cannot be read, rows kept: " + openError.substr(0, openError.size() - 1)},
        "logged once");
    logic.Button1Click();
    CheckEqual(view.defaultErrors, std::vector<std::string> {openError}, "the save gives the open error");
    Check(!std::filesystem::exists(file), "nothing created");

    WriteBytes(file, "AutoSave=\"0\"\r\nSound=\"0\"\r\nMusic=\"1\"\r\n");
    logic.ShownFileMayHaveChanged();
    CheckEqual(view.States() + view.Enabled(), std::string("011+++"), "the file again, the click kept");
    CheckEqual(view.LogSince(logged).back(), std::string(" : Profile \"A\" reloaded: its file can be read again"), "logged");
}

// Profile folders created and removed while the window is open: the list follows in its order,
// the shown entry stays shown (also when its own folder went away), and the rows are not touched.
void ProfileListFollowsTheRoot()
{
    ProgramFolder folder;
    folder.Config(ThreeOptions);
    folder.Profile("A", "AutoSave=\"1\"\r\n");
    folder.Profile("C", "AutoSave=\"0\"\r\nSound=\"1\"\r\n");
    RecordingView view;
    TfMainLogic logic(view);
    Check(logic.FormCreate(folder.appDir), "start-up succeeds");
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
        if (!step.make.empty())
            MakeFolder(folder.appDir + "Profiles/" + step.make);
        if (!step.remove.empty())
            std::filesystem::remove_all(folder.appDir + "Profiles/" + step.remove);
        const std::size_t logged = view.log.size();
        logic.ProfileRootMayHaveChanged();
        CheckEqual(view.entries, step.entries, std::string("the list after: ") + step.what);
        CheckEqual(view.shownText, std::string("C"), std::string("C still shown after: ") + step.what);
        CheckEqual(view.LogSince(logged), step.logged, std::string("logged after: ") + step.what);
        CheckEqual(view.States() + view.Enabled(), std::string("11-++x"), std::string("rows untouched after: ") + step.what);
    }

    // Another entry picked: opening the list drops the folder that went away.
    view.Pick(logic, 0);
    logic.ProfileListOpened();
    CheckEqual(view.entries, std::vector<std::string> {"B"}, "the list once C is no longer shown");
    CheckEqual(view.shownText, std::string("B"), "B shown");
}

void TypedCharactersAreDropped()
{
    RecordingView view;
    TfMainLogic logic(view);
    for (const char32_t typed : {U'a', U'Z', U'1', U'\b', U'\r', U' ', U'\x16', U'\u00e9', U'\u0151', U'\U0001F600'}) {
        char32_t key = typed;
        logic.ProfilesKeyPress(key);
        CheckEqual(static_cast<unsigned long>(key), 0ul, "typed character " + std::to_string(static_cast<unsigned long>(typed)));
    }
}

void DefaultErrorTextRule()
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
        CheckEqual(DefaultErrorText(error), shown, "the shown text of \"" + error + "\"");
}

} // namespace

int main()
{
    const std::vector<std::pair<const char*, void (*)()>> tests {
        {"StartupSequence", StartupSequence},
        {"EmptyRootAndNoOptions", EmptyRootAndNoOptions},
        {"StartupFailures", StartupFailures},
        {"PickApplies", PickApplies},
        {"PickingTheShownEntryAppliesIt", PickingTheShownEntryAppliesIt},
        {"PickedEntryNotShownText", PickedEntryNotShownText},
        {"TextNotFromAnEntry", TextNotFromAnEntry},
        {"SaveWritesTheRows", SaveWritesTheRows},
        {"FailedApplyAndSave", FailedApplyAndSave},
        {"RowsFollowTheFile", RowsFollowTheFile},
        {"OwnSaveIsNotReported", OwnSaveIsNotReported},
        {"SaveMergesIntoTheFileAsItIs", SaveMergesIntoTheFileAsItIs},
        {"UntouchedFileSaveTable", UntouchedFileSaveTable},
        {"FailedPickSavesNothingOfAnother", FailedPickSavesNothingOfAnother},
        {"ShownFileGoneKeepsTheRows", ShownFileGoneKeepsTheRows},
        {"ProfileListFollowsTheRoot", ProfileListFollowsTheRoot},
        {"TypedCharactersAreDropped", TypedCharactersAreDropped},
        {"DefaultErrorTextRule", DefaultErrorTextRule},
    };
    for (const auto& [name, test] : tests) {
        currentTest = name;
        const int before = failures;
        try {
            test();
        } catch (const std::exception& error) {
            Check(false, "unexpected exception", error.what());
        }
        std::cout << (failures == before ? "PASS: " : "FAIL: ") << name << "\n";
    }
    std::cout << failures << " failed checks\n";
    return failures == 0 ? 0 : 1;
}
