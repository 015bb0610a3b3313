// SPDX-License-Identifier: MIT
#include "window/window_controller.h"

#include "core/profile_store.h"
#include "core/date_time_text.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/screen_text.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <future>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <unordered_set>

namespace optswitch {

namespace {

// File times may be stamped from a coarse clock: a file written within this long of being read
// may have changed again without its fingerprint moving, so it is read once more.
constexpr long long StampGranularity = 100'000'000; // nanoseconds

// Up to this many profiles that came or went at once are logged by name; more are told in one
// line, so that a folder of thousands moved away costs the log (and a screen reader) one line.
constexpr std::size_t NamedListChanges = 5;

// While a read or a save runs on its own thread, the view is asked to answer this often. A read
// that is done sooner never reaches the view (no busy cursor flickers).
constexpr std::chrono::milliseconds AnswerEvery {20};

// The observer of a read or save on its own thread: its notices are kept until the window's thread
// takes them. The waiting for another program's lock needs nothing: the window's thread answers
// all along anyway.
class HandedOverNotices final : public SaveObserver {
public:
    void Notice(const std::string& text) override
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        notices_.push_back(text);
    }
    std::vector<std::string> Take()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return std::exchange(notices_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> notices_;
};

} // namespace

void WindowController::CoreObserver::Notice(const std::string& text)
{
    std::cerr << "optswitch: " << text << std::endl;
    logic_.Log(" : " + text);
}

void WindowController::WhileAnswering(const std::function<void(SaveObserver&)>& work)
{
    HandedOverNotices notices;
    std::exception_ptr failure;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    const bool outer = working_;
    working_ = true;
    std::thread worker([&] {
        try {
            work(notices);
        } catch (...) {
            failure = std::current_exception();
        }
        done.set_value();
    });
    const auto tell = [&] {
        for (const std::string& text : notices.Take())
            observer_.Notice(text);
    };
    bool answered = false;
    try {
        while (finished.wait_for(AnswerEvery) != std::future_status::ready) {
            tell();
            answered = true;
            view_.KeepAnsweringWhileWaiting();
        }
    } catch (...) {
        // The view failed to answer: the work still has to end before its state goes away.
        worker.join();
        working_ = outer;
        throw;
    }
    worker.join();
    working_ = outer;
    tell();
    if (answered)
        view_.WaitEnded();
    if (failure)
        std::rethrow_exception(failure);
}

class WindowController::Busy {
public:
    explicit Busy(WindowController& logic)
        : logic_(logic)
        , outer_(logic.busy_)
    {
        logic_.busy_ = true;
    }
    ~Busy()
    {
        logic_.busy_ = outer_;
        if (!outer_ && logic_.checkPending_) {
            logic_.checkPending_ = false;
            logic_.ShownFileMayHaveChanged(std::exchange(logic_.rewrittenPending_, false));
            logic_.ProfileRootMayHaveChanged();
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    WindowController& logic_;
    bool outer_;
};

const char* const WindowController::StartupErrorCaption = "Hiba";
const char* const WindowController::StartupErrorText = "A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!";

WindowController::WindowController(WindowView& view)
    : view_(view)
{
}

WindowController::StartReading WindowController::ReadForStart(const std::string& appDir)
{
    // The rows and the notices are kept, not shown: this may run on a thread of its own, and the
    // view hears of them in Start.
    class KeptRows final : public OptionRowFactory {
    public:
        explicit KeptRows(std::vector<std::pair<int, std::string>>& rows)
            : rows_(rows)
        {
        }
        void CreateRow(int slot, const std::string& caption) override { rows_.emplace_back(slot, caption); }

    private:
        std::vector<std::pair<int, std::string>>& rows_;
    };
    class KeptNotices final : public SaveObserver {
    public:
        explicit KeptNotices(std::vector<std::string>& notices)
            : notices_(notices)
        {
        }
        void Notice(const std::string& text) override { notices_.push_back(text); }

    private:
        std::vector<std::string>& notices_;
    };

    StartReading reading;
    reading.made = true;
    reading.appDir = appDir;
    // Taken before the read: an edit during the start is told like any later one.
    reading.configSeen = FingerprintOf(appDir + "config.ini");
    try {
        LoadConfiguration(reading.config, appDir);
    } catch (...) {
        reading.loadFailure = std::current_exception();
        return reading;
    }
    try {
        KeptRows rows(reading.rows);
        reading.warnings = ScanConfiguration(reading.config, rows);
    } catch (...) {
        reading.scanFailure = std::current_exception();
        return reading;
    }
    try {
        reading.rootFolder = files::FolderOf(NativePath(ProfileRoot(reading.config) + "*"));
        reading.rootSeen = FingerprintOf(reading.rootFolder);
        reading.rootReadAt = FingerprintClockNow();
        KeptNotices notices(reading.notices);
        reading.profileNames = ListProfiles(reading.config, notices);
    } catch (...) {
        reading.listFailure = std::current_exception();
    }
    return reading;
}

void WindowController::BeginStart(const std::string& appDir)
{
    try {
        startReading_ = std::async(std::launch::async, [appDir] { return ReadForStart(appDir); });
    } catch (const std::system_error&) {
        // No thread to be had: Start reads for itself.
    }
}

bool WindowController::Start(const std::string& appDir, const std::string& notFoundHelp)
{
    const Busy busy(*this);
    StartReading reading;
    if (startReading_.valid()) {
        try {
            reading = startReading_.get();
        } catch (...) {
            // The reading's own failures are kept in it; anything else, it is read again below.
        }
    }
    if (!reading.made || reading.appDir != appDir)
        reading = ReadForStart(appDir); // begun for another folder, or not begun
    configPath_ = appDir + "config.ini";
    configSeen_ = reading.configSeen;
    config_ = std::move(reading.config);
    try {
        if (reading.loadFailure)
            std::rethrow_exception(reading.loadFailure);
    } catch (const std::exception& error) {
        StartupFailed(error, notFoundHelp);
        return false;
    }
    try {
        InitOptions(reading);
        return true;
    } catch (const std::exception& error) {
        StartupFailed(error, {});
        return false;
    }
}

void WindowController::StartupFailed(const std::exception& error, const std::string& help)
{
    // The fixed text says which kind of thing is wrong; beneath it, what exactly failed.
    std::cerr << "optswitch: " << Describe(error) << std::endl;
    std::string text = std::string(StartupErrorText) + "\n\n" + Describe(error);
    if (!help.empty())
        text += "\n\n" + help;
    view_.ShowStartupError(StartupErrorCaption, text);
}

void WindowController::InitOptions(StartReading& reading)
{
    // The rows come in the order the configuration's lines gave them, as they were read.
    for (const auto& [slot, caption] : reading.rows)
        CreateRow(slot, caption);
    if (reading.scanFailure)
        std::rethrow_exception(reading.scanFailure);
    const std::vector<std::string>& warnings = reading.warnings;
    clicked_.assign(static_cast<std::size_t>(config_.Options.OptionCount), false);

    // Each entry takes its own time stamp.
    Log(" : Log Started");
    Log(" : Root = \"" + config_.RootDir + "\"");
    for (const auto& name : config_.OptionNames)
        Log(" : New Option Added (\"" + name + "\")");
    for (const auto& warning : warnings)
        Log(" : Warning: " + warning);

    rootFolder_ = std::move(reading.rootFolder);
    rootSeen_ = reading.rootSeen;
    rootReadAt_ = reading.rootReadAt;
    for (const std::string& notice : reading.notices)
        observer_.Notice(notice);
    if (reading.listFailure)
        std::rethrow_exception(reading.listFailure);
    profileNames_ = std::move(reading.profileNames);
    if (profileNames_.empty()) {
        // Without a profile there is nothing to show: a missing root is told as such, an empty
        // one as holding no profile.
        CheckProfileRootExists(config_);
        throw Error("No profile folder in \"" + NativePath(ProfileRoot(config_)) + "\"");
    }
    view_.FillProfiles(profileNames_);
    // The first profile is applied as a pick would be: a profile that cannot be read is reported
    // as any failed pick is, and the window opens with its rows showing no state, disabled.
    try {
        Apply();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void WindowController::ProfilePicked()
{
    if (working_) {
        // A pick that reached the window while a read or a save runs (the view holds the user's
        // input, not every other way in): the box shows the rows' profile again.
        ShowShownEntry();
        return;
    }
    const Busy busy(*this);
    if (unsaved_) {
        std::string goingOn = "switching profile";
        try {
            const std::string next = CurrentProfileName();
            goingOn = next == shown_.name ? "reading it again" : "switching to profile \"" + next + "\"";
        } catch (const std::exception&) {
            // a name that cannot be told: its error comes with the apply
        }
        if (!SettleUnsaved(goingOn)) {
            ShowShownEntry();
            return;
        }
    }
    try {
        Apply();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

bool WindowController::CloseRequested()
{
    // A question or a save already under way (its lock wait keeps the window painting) is
    // answered first.
    if (busy_)
        return false;
    const Busy busy(*this);
    return !unsaved_ || SettleUnsaved("closing");
}

bool WindowController::SettleUnsaved(const std::string& goingOn)
{
    const std::string text = "Profile \"" + shown_.name + "\" has changes that are not saved. Save them before " + goingOn + "?";
    switch (view_.AskAboutUnsaved(text)) {
    case UnsavedAnswer::Save:
        try {
            // Into the profile the rows show, whatever entry the box shows by now.
            Save(shown_.name);
            return true;
        } catch (const std::exception& error) {
            ReportError(error);
            return false;
        }
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void WindowController::ShowShownEntry()
{
    const auto entry = std::find(profileNames_.begin(), profileNames_.end(), shown_.name);
    if (entry != profileNames_.end())
        view_.ShowProfileEntry(static_cast<int>(entry - profileNames_.begin()));
}

void WindowController::FilterTypedKey(char32_t& key)
{
    key = 0;
}

void WindowController::OptionClicked(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(clicked_.size()))
        clicked_[static_cast<std::size_t>(slot)] = true;
    ShowUnsavedState();
}

void WindowController::ShowUnsavedState()
{
    const bool unsaved = std::find(clicked_.begin(), clicked_.end(), true) != clicked_.end();
    if (unsaved == unsaved_)
        return;
    unsaved_ = unsaved;
    view_.ShowUnsaved(unsaved);
}

void WindowController::SaveClicked()
{
    if (saving_)
        return; // a click that came in during the save's wait is no second save
    const Busy busy(*this);
    try {
        // Into the profile the rows show (after a failed pick, the one picked): the box may show
        // another entry whose pick the view has not passed on yet, and the clicks are not its.
        // Only a name that was refused outright (the rows name none) is asked of the box again,
        // for its error.
        Save(shown_.name.empty() ? CurrentProfileName() : shown_.name);
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void WindowController::Apply()
{
    // From here on the rows stand for the profile the box shows, whether or not its file can be read.
    shown_ = ShownFile {};
    std::fill(clicked_.begin(), clicked_.end(), false);
    FileStates states;
    try {
        shown_.name = CurrentProfileName();
        shown_.path = ProfileFilePath(config_, shown_.name);
        states = ReadShownFile();
    } catch (...) {
        // The rows must not keep the states of the profile shown before: a save would write them
        // into this one once its file can be read again.
        ClearRows();
        view_.Watch(WatchedPaths());
        throw;
    }
    ShowFileStates(states, false);
    view_.Watch(WatchedPaths());
}

WindowController::FileStates WindowController::ReadShownFile()
{
    // The fingerprint is taken before the read: a change that comes during the read moves it.
    const FileFingerprint before = FingerprintOf(shown_.path);
    const long long readAt = FingerprintClockNow();
    OptionStateList read(config_.Options.OptionCount);
    SlotsWithLine withLine;
    const std::string path = shown_.path;
    WhileAnswering([&](SaveObserver& observer) { withLine = ApplyProfileFile(path, config_.Options, read, observer); });
    FileStates states(static_cast<std::size_t>(config_.Options.OptionCount), FileState::NoLine);
    for (int slot = 0; slot < config_.Options.OptionCount; ++slot)
        if (withLine[static_cast<std::size_t>(slot)])
            states[static_cast<std::size_t>(slot)] = read.IsOn(slot) ? FileState::On : FileState::Off;
    shown_.seen = before;
    shown_.readAt = readAt;
    return states;
}

void WindowController::ShowFileStates(const FileStates& states, bool keepClicks)
{
    for (int slot = 0; slot < config_.Options.OptionCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        const FileState state = states[index];
        if (state == FileState::NoLine) {
            // No line for this key: the row shows no state rather than another profile's, and
            // takes no click that a save would drop.
            view_.SetNone(slot);
            clicked_[index] = false;
        } else if (!(keepClicks && clicked_[index])) {
            if (state == FileState::On)
                view_.SetOn(slot);
            else
                view_.SetOff(slot);
        }
        view_.EnableRow(slot, state != FileState::NoLine);
    }
    shown_.states = states;
    shown_.applied = true;
    shown_.lastProblem.clear();
    ShowUnsavedState();
}

void WindowController::ClearRows()
{
    for (int slot = 0; slot < config_.Options.OptionCount; ++slot) {
        view_.SetNone(slot);
        view_.EnableRow(slot, false);
        clicked_[static_cast<std::size_t>(slot)] = false;
    }
    shown_.applied = false;
    ShowUnsavedState();
}

namespace {

std::string KeyNotSavedText(const std::string& key, const std::string& profile)
{
    return " : Option \"" + key + "\" not saved: its line is gone from profile \"" + profile + "\"";
}

// For the length of a save: the flag that keeps a second save out of it.
class SaveUnderWay {
public:
    explicit SaveUnderWay(bool& saving)
        : saving_(saving)
    {
        saving_ = true;
    }
    ~SaveUnderWay() { saving_ = false; }
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

private:
    bool& saving_;
};

} // namespace

void WindowController::Save(const std::string& name)
{
    const SaveUnderWay underWay(saving_);
    const std::string path = ProfileFilePath(config_, name);
    // Only clicks made on this profile's own rows are written; after a failed apply there are none.
    std::vector<KeyChange> changes;
    if (shown_.applied && name == shown_.name)
        for (int slot = 0; slot < config_.Options.OptionCount; ++slot)
            if (clicked_[static_cast<std::size_t>(slot)])
                changes.push_back({config_.Options.OptionKeys[static_cast<std::size_t>(slot)], view_.IsOn(slot)});

    // The save runs on its own thread while the window answers: a large file (an in-place save of
    // a hard-linked one writes it whole, twice) or another program's lock takes its time.
    const auto set = [&] {
        std::vector<std::string> left;
        WhileAnswering([&](SaveObserver& observer) { left = SetProfileFileKeys(path, config_.Options, changes, observer); });
        return left;
    };
    std::vector<std::string> missing = set();
    if (!missing.empty()) {
        // Another program removed a clicked key's line since the rows last followed the file: the
        // file gets the other clicks, and the log tells which was left out.
        for (const auto& key : missing)
            Log(KeyNotSavedText(key, name));
        std::erase_if(changes, [&](const KeyChange& change) {
            return std::find(missing.begin(), missing.end(), change.key) != missing.end();
        });
        missing = set();
        if (!missing.empty())
            throw Error("Cannot save profile \"" + name + "\": its option lines keep changing");
    }

    Log(" : Profile Saved (\"" + name + "\")");

    // The rows now show the file as saved, and its new fingerprint is the one the window knows:
    // its own save is no other program's change.
    shown_ = ShownFile {};
    shown_.name = name;
    shown_.path = path;
    std::fill(clicked_.begin(), clicked_.end(), false);
    try {
        ShowFileStates(ReadShownFile(), false);
    } catch (...) {
        ClearRows();
        throw;
    }
    view_.Watch(WatchedPaths());
}

bool WindowController::MayBeStale(const FileFingerprint& seen, long long readAt) const
{
    return seen.exists && seen.writeTime + StampGranularity >= readAt;
}

void WindowController::ShownFileMayHaveChanged(bool rewritten)
{
    if (busy_) {
        checkPending_ = true;
        rewrittenPending_ = rewrittenPending_ || rewritten;
        return;
    }
    const Busy busy(*this);
    CheckConfigFile();
    CheckShownFile(rewritten);
}

void WindowController::CheckConfigFile()
{
    if (configPath_.empty())
        return;
    // The rows, the root and the options were made from config.ini at the start; an edit takes
    // effect at the next start, and the log says so once for each edit.
    const FileFingerprint now = FingerprintOf(configPath_);
    if (now == configSeen_)
        return;
    configSeen_ = now;
    Log(now.exists ? " : config.ini changed: restart to apply it" : " : config.ini removed: the window goes on as started");
}

void WindowController::CheckShownFile(bool rewritten)
{
    if (shown_.path.empty())
        return; // a refused name names no file
    const FileFingerprint now = FingerprintOf(shown_.path);
    if (!rewritten && now == shown_.seen && !MayBeStale(shown_.seen, shown_.readAt))
        return;

    FileStates states;
    try {
        states = ReadShownFile();
    } catch (const std::exception& error) {
        // Deleted, moved away or held by another program: the rows stay as they are, and the next
        // pick or save gives its usual error. Logged once for each new problem.
        shown_.seen = now;
        shown_.readAt = FingerprintClockNow();
        const std::string problem = error.what();
        if (problem != shown_.lastProblem) {
            shown_.lastProblem = problem;
            Log(" : Profile \"" + shown_.name + "\" cannot be read, rows kept: " + problem);
        }
        view_.Watch(WatchedPaths());
        return;
    }
    view_.Watch(WatchedPaths());
    const bool cameBack = !shown_.applied || !shown_.lastProblem.empty();
    if (shown_.applied && states == shown_.states) {
        // Touched, but no option changed: nothing to show. A file that could not be read (deleted,
        // held) and is back as it was is told, so "cannot be read" is not the log's last word.
        if (!shown_.lastProblem.empty())
            Log(" : Profile \"" + shown_.name + "\" reloaded: its file can be read again");
        shown_.lastProblem.clear();
        return;
    }
    ShowFileStates(states, shown_.applied);
    Log(" : Profile \"" + shown_.name + "\" reloaded: " + (cameBack ? "its file can be read again" : "changed by another program"));
}

void WindowController::ProfileRootMayHaveChanged()
{
    if (busy_) {
        checkPending_ = true;
        return;
    }
    RelistOrSayWhyNot(false);
}

void WindowController::ProfileListOpened()
{
    if (!busy_)
        RelistOrSayWhyNot(true);
}

void WindowController::RelistOrSayWhyNot(bool force)
{
    const Busy busy(*this);
    try {
        Relist(force);
    } catch (const std::exception& error) {
        std::cerr << "optswitch: " << Describe(error) << std::endl;
    }
}

void WindowController::Relist(bool force)
{
    if (rootFolder_.empty())
        return; // before start-up
    const FileFingerprint now = FingerprintOf(rootFolder_);
    if (!force && now == rootSeen_ && !MayBeStale(rootSeen_, rootReadAt_))
        return;
    rootSeen_ = now;
    rootReadAt_ = FingerprintClockNow();
    std::vector<std::string> names = ListProfiles(config_, observer_);

    // The entry the box shows stays in the list, also when its folder went away: a pick of it
    // then gives the usual open error. It keeps its place among the others.
    std::string current;
    try {
        current = CurrentProfileName();
    } catch (const std::exception&) {
        current = shown_.name;
    }
    auto shown = std::find(names.begin(), names.end(), current);
    if (shown == names.end() && !current.empty()) {
        const auto before = std::find(profileNames_.begin(), profileNames_.end(), current);
        auto place = names.end();
        if (before != profileNames_.end()) {
            // Its place: before the first name that was listed after it.
            const std::unordered_set<std::string> earlier(profileNames_.begin(), before);
            place = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
                return !earlier.contains(name);
            });
        }
        shown = names.insert(place, current);
    }
    if (names == profileNames_)
        return;
    LogListChanges(profileNames_, names);
    const int entry = shown == names.end() ? -1 : static_cast<int>(shown - names.begin());
    profileNames_ = std::move(names);
    view_.FillProfiles(profileNames_);
    if (entry >= 0)
        view_.ShowProfileEntry(entry);
}

void WindowController::LogListChanges(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // Sets, not searches of one list for each name of the other: ten thousand folders moved at
    // once cost a moment, not a hundred million comparisons.
    const std::unordered_set<std::string> was(before.begin(), before.end());
    const std::unordered_set<std::string> is(after.begin(), after.end());
    std::vector<const std::string*> added;
    std::vector<const std::string*> removed;
    for (const auto& name : after)
        if (!was.contains(name))
            added.push_back(&name);
    for (const auto& name : before)
        if (!is.contains(name))
            removed.push_back(&name);
    if (added.size() + removed.size() > NamedListChanges) {
        Log(" : Profiles changed: " + std::to_string(added.size()) + " added, " + std::to_string(removed.size()) + " removed");
        return;
    }
    for (const std::string* name : added)
        Log(" : Profile \"" + *name + "\" added");
    for (const std::string* name : removed)
        Log(" : Profile \"" + *name + "\" removed");
}

std::vector<std::string> WindowController::WatchedPaths() const
{
    std::vector<std::string> paths;
    if (!shown_.path.empty()) {
        paths.push_back(shown_.path);
        paths.push_back(files::FolderOf(shown_.path));
    }
    if (!rootFolder_.empty())
        paths.push_back(rootFolder_);
    if (!configPath_.empty())
        paths.push_back(configPath_);
    return paths;
}

std::string WindowController::CurrentProfileName() const
{
    // The picked entry maps to its folder's exact bytes: two names may look alike on screen.
    const int picked = view_.PickedProfile();
    if (picked >= 0 && picked < static_cast<int>(profileNames_.size()))
        return profileNames_[static_cast<std::size_t>(picked)];

    // Text put in by other means (pasted, dropped, set through accessibility) names the entry that
    // shows exactly that text, when only one does.
    std::string text = view_.ShownProfileText();
    const std::string* found = nullptr;
    for (const auto& name : profileNames_) {
        if (ScreenText(name) != text)
            continue;
        if (found)
            throw Error("Ambiguous profile name \"" + text + "\"");
        found = &name;
    }
    if (found)
        return *found;
    // A name that is not listed is taken as its UTF-8 bytes, unless other bytes would show as the
    // same text: then which folder it means cannot be told.
    if (OtherBytesShowAs(text))
        throw Error("Ambiguous profile name \"" + text + "\"");
    return text;
}

void WindowController::ReportError(const std::exception& error)
{
    std::cerr << "optswitch: " << Describe(error) << std::endl;
    // The error's cause (the file and the system's reason) is shown too: a short text such as
    // "Stream write error" alone does not say what to do.
    view_.ShowDefaultError(DefaultErrorText(Describe(error)));
}

void WindowController::Log(const std::string& text)
{
    view_.AddLogLine(NowText(), text);
}

void WindowController::CreateRow(int slot, const std::string& caption)
{
    view_.CreateRow(slot, caption);
}

} // namespace optswitch
