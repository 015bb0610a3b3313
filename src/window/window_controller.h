// SPDX-License-Identifier: MIT
#pragma once

#include "core/config.h"
#include "core/option_table.h"
#include "core/file_fingerprint.h"
#include "core/save_observer.h"
#include "window/default_error_text.h"
#include "window/window_view.h"

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace optswitch {

// The window's behaviour, on no toolkit: the start-up sequence (Start), the handlers of the
// profile box, the option rows and the save button, with their error handling, and what the window
// does when another program changes the shown file or the profile root. A toolkit's MainWindow owns
// one, calls these from its events, and shows what it is told through WindowView.
//
// Every handler catches its errors itself: an error after start-up goes to the view's default
// error display and the program goes on; an error during start-up shows the start-up message.
// The cause is also printed to standard error, since the start-up message hides it.
class WindowController : private OptionRowFactory {
public:
    explicit WindowController(WindowView& view);

    // The start-up sequence: reads `appDir` + "config.ini", builds the rows, writes the log, lists
    // the profiles into the box and applies the first. Returns false when it failed (no
    // "config.ini", a profile root that is missing or holds no profile): the start-up message was
    // shown, with what failed beneath it, and the program is to end. `notFoundHelp` is added
    // beneath a "config.ini" that could not be read (where it was looked for, how to start).
    // A first profile that cannot be read is reported as a failed pick is; the window opens.
    bool Start(const std::string& appDir, const std::string& notFoundHelp = {});
    // Begins what Start reads from disk (config.ini, the profile folder's listing, sorted) on a
    // thread of its own, so that it runs while the view makes its controls: a folder of ten
    // thousand profiles then costs the window's first drawing nothing. Start, given the same
    // folder, takes it up and tells the view everything in the order it would have; without this
    // call, Start reads them itself.
    void BeginStart(const std::string& appDir);

    // The profile box's text changed or an entry was picked (even the one already shown): applies
    // the profile the box shows. With clicks that no save has written, the user is asked first:
    // Save writes them into the profile shown so far, then goes on (a failed save shows its error
    // and stays); Discard goes on; Cancel, like a failed save, shows the earlier entry in the box
    // again and keeps the rows and their clicks. A row whose key has a line in the file shows its state and is
    // enabled; a row without a line shows neither button and is disabled. When the file cannot be
    // read, every row shows neither button and is disabled: no state of the profile shown before
    // stays on screen to be saved into this one.
    void ProfilePicked();

    // A character typed into the profile box: replaced by the null character, which the box
    // discards, so the box's text is only ever set by picking an entry.
    void FilterTypedKey(char32_t& key);

    // The user clicked "Be" or "Ki" in row `slot` (the view has already checked it). The row keeps
    // the user's state until the next apply or save, whatever another program writes meanwhile.
    void OptionClicked(int slot);
    // Whether a row holds a click that no save has written (the title then ends in " *").
    bool Unsaved() const { return unsaved_; }

    // The user asks to close the window: true when it may close. With clicks that no save has
    // written the user is asked first (Save, Discard, Cancel); a failed save keeps the window open.
    // Closing never saves unasked, and never during a save.
    bool CloseRequested();

    // Saves into the profile the rows show (the box shows it too, once any pick of the user's has
    // reached the logic): the rows the user clicked since the last apply are
    // merged into the file as it is now, under the save lock; every other option line keeps the
    // state it has in the file. The rows then show the file.
    void SaveClicked();

    // The shown profile's file may have changed (a watcher fired, or a timer ticked). Nothing is
    // read unless the file's fingerprint moved, or `rewritten` says that the view knows the file
    // was written (a system whose fingerprint misses a rewrite that keeps the size and the write
    // time); a change made by another program is applied to the rows that the user did not click,
    // with a line in the log. An edit of config.ini is looked for too: the log says that a restart
    // applies it.
    void ShownFileMayHaveChanged(bool rewritten = false);
    // The profile root may have changed; when its listing did, the box gets the new list and keeps
    // the entry it shows.
    void ProfileRootMayHaveChanged();
    // The user opens the box's list: it is listed afresh whatever the root's fingerprint says.
    void ProfileListOpened();

    const Configuration& Config() const { return config_; }
    // The listed profile names, as bytes, in the box's order.
    const std::vector<std::string>& ProfileNames() const { return profileNames_; }
    // What the view is to watch: the shown file, its folder, the profile root and config.ini.
    std::vector<std::string> WatchedPaths() const;

    static const char* const StartupErrorCaption;
    static const char* const StartupErrorText;

private:
    // The state of a slot as its file gives it.
    enum class FileState : char { NoLine,
        On,
        Off };
    using FileStates = std::vector<FileState>;

    // What is known of the file the rows show.
    struct ShownFile {
        std::string name;        // the profile's name (bytes)
        std::string path;        // its file; empty when the name itself was refused
        bool applied = false;    // whether the rows hold this file's states
        FileFingerprint seen;    // taken just before the last read
        long long readAt = 0;    // when that read began
        FileStates states;       // what the last read gave
        std::string lastProblem; // the read error last logged, so it is logged once
    };

    void CreateRow(int slot, const std::string& caption) override;

    // Marks a handler as running: a change noticed meanwhile (a toolkit's error box runs events of
    // its own) is looked at once the handler is done, not in the middle of it.
    class Busy;
    friend class Busy;

    // What the core tells during a read or a save: its notices go to the log and to standard error.
    class CoreObserver final : public SaveObserver {
    public:
        explicit CoreObserver(WindowController& logic)
            : logic_(logic)
        {
        }
        void Notice(const std::string& text) override;

    private:
        WindowController& logic_;
    };
    CoreObserver observer_ {*this};
    // Runs `work`, one read or save of a profile file by the core, on a thread of its own, and
    // keeps the view answering until it is done: a file of any size, or another program's lock,
    // never keeps the window from painting and answering the system. The user's input waits (the
    // view takes none meanwhile). The core's notices reach the log in their order; what `work`
    // throws is thrown here.
    void WhileAnswering(const std::function<void(SaveObserver&)>& work);
    void CheckShownFile(bool rewritten);
    void CheckConfigFile();
    // One line for each profile that came or went, or one line for them all when they are many.
    void LogListChanges(const std::vector<std::string>& before, const std::vector<std::string>& after);

    // What the start reads from disk before it shows anything, with what the view is to hear of
    // it (the rows, the warnings, the core's notices) kept for Start to pass on; each step that
    // failed keeps its error for Start to handle where it would have met it.
    struct StartReading {
        bool made = false;
        std::string appDir;
        FileFingerprint configSeen; // taken before the read
        Configuration config;
        std::exception_ptr loadFailure;
        std::vector<std::pair<int, std::string>> rows;
        std::vector<std::string> warnings;
        std::exception_ptr scanFailure;
        std::string rootFolder;
        FileFingerprint rootSeen; // taken before the listing
        long long rootReadAt = 0;
        std::vector<std::string> profileNames;
        std::vector<std::string> notices;
        std::exception_ptr listFailure;
    };
    static StartReading ReadForStart(const std::string& appDir);
    std::future<StartReading> startReading_;
    void InitOptions(StartReading& reading);
    void Apply();
    FileStates ReadShownFile();
    void ShowFileStates(const FileStates& states, bool keepClicks);
    void ClearRows();
    // Saves the rows' clicks into profile `name`. The save and the read after it run while the
    // view keeps answering; what the save tells (a wait, a rollback) goes to the log.
    void Save(const std::string& name);
    // Asks about the rows' unsaved clicks before `goingOn` ("switching ...", "closing"), and saves
    // them when so answered: true when the window may go on.
    bool SettleUnsaved(const std::string& goingOn);
    // The box shows again the entry of the profile the rows show.
    void ShowShownEntry();
    bool MayBeStale(const FileFingerprint& seen, long long readAt) const;
    void Relist(bool force);
    // Relists inside a Busy; what goes wrong goes to standard error, the window stays as it was.
    void RelistOrSayWhyNot(bool force);
    std::string CurrentProfileName() const;
    void ReportError(const std::exception& error);
    void StartupFailed(const std::exception& error, const std::string& help);
    // Tells the view whether any row holds a click that no save has written.
    void ShowUnsavedState();
    void Log(const std::string& text);

    WindowView& view_;
    Configuration config_;
    std::vector<std::string> profileNames_;
    std::string rootFolder_;
    FileFingerprint rootSeen_;
    long long rootReadAt_ = 0;
    ShownFile shown_;
    std::string configPath_;
    FileFingerprint configSeen_;
    std::vector<bool> clicked_;
    bool busy_ = false;
    bool unsaved_ = false;
    bool checkPending_ = false;
    bool rewrittenPending_ = false; // a look put off while busy was told the file was written
    bool saving_ = false;
    bool working_ = false; // a read or a save runs on its own thread (WhileAnswering)
};

} // namespace optswitch
