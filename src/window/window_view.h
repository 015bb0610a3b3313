// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace optswitch {

// The user's answer to the question about clicks that no save has written.
enum class UnsavedAnswer : char { Save,
    Discard,
    Cancel };

// What the window's logic (WindowController) asks of a toolkit: the controls of the one window.
// Qt and Win32 each implement it with their own widgets; every text is bytes (UTF-8 where the
// program made it, as read where it came from a file or a folder name) and the view decides how
// to show it.
class WindowView {
public:
    virtual ~WindowView() = default;

    // The row of option slot `slot` in the panel SB: a frame with `caption` and the "Be"/"Ki"
    // buttons, neither checked. Rows are created in slot order, before the window is shown.
    virtual void CreateRow(int slot, const std::string& caption) = 0;

    // A row's state: "Be" checked, "Ki" checked, neither checked; and whether "Be" is checked.
    virtual void SetOn(int slot) = 0;
    virtual void SetOff(int slot) = 0;
    virtual void SetNone(int slot) = 0;
    virtual bool IsOn(int slot) const = 0;
    // A disabled row is greyed and its buttons take no clicks.
    virtual void EnableRow(int slot, bool enabled) = 0;

    // Fills the profile box with one entry per name, in order, and shows the first entry, without
    // a change event.
    virtual void FillProfiles(const std::vector<std::string>& names) = 0;
    // Shows entry `entry` of the names last given to FillProfiles as the box's current one, without
    // a change event.
    virtual void ShowProfileEntry(int entry) = 0;
    // The entry the box shows (its index into the names given to FillProfiles), or -1 when its
    // text was not set by picking an entry.
    virtual int PickedProfile() const = 0;
    // The box's text as the user sees it, in UTF-8, for a text that was not set by picking an
    // entry; the logic finds the entry it names.
    virtual std::string ShownProfileText() const = 0;

    // The files and folders whose changes the window follows, replacing those given before: the
    // shown profile's file, its folder and the profile root. Whenever one may have changed (its
    // content, or an entry of a folder) the view calls WindowController::ShownFileMayHaveChanged and
    // ProfileRootMayHaveChanged; a file replaced by a rename is followed under its name. A view
    // may instead call both from a short timer: they read nothing while nothing changed.
    virtual void Watch(const std::vector<std::string>& paths) = 0;

    // Appends a line to the log list: a time stamp (in the locale's encoding), then `text` (bytes from
    // "config.ini" among ASCII). Each is decoded for the screen on its own.
    virtual void AddLogLine(const std::string& timeStamp, const std::string& text) = 0;

    // The application's default error display: a modal box owned by the window, with the error
    // icon, a single OK button, the application's title as caption and `text` as plain text.
    virtual void ShowDefaultError(const std::string& text) = 0;
    // The one start-up error: a modal box with the error icon, `caption` and `text`. The program
    // ends once it is dismissed.
    virtual void ShowStartupError(const std::string& caption, const std::string& text) = 0;

    // Whether the rows hold clicks that no save has written: the window's title says so ("Config *").
    virtual void ShowUnsaved(bool unsaved) = 0;

    // Asks what to do with clicks that no save has written, before the window shows another
    // profile or closes: a modal box owned by the window, with the warning icon, `text` as plain
    // text (a profile's name among English words) and the buttons Save, Discard and Cancel. A box
    // closed without a button is Cancel.
    virtual UnsavedAnswer AskAboutUnsaved(const std::string& text) = 0;

    // A read or a save of a profile file takes a while (a large file, another program's lock that
    // it waits for): called about every 20 ms while it runs on a thread of its own. The view shows
    // that it is busy (the busy cursor), repaints and answers the system, taking no input from the
    // user meanwhile: no click reaches the logic during the wait.
    virtual void KeepAnsweringWhileWaiting() = 0;
    // The wait is over (the read or save is done or failed): the cursor is the usual one again.
    virtual void WaitEnded() = 0;
};

} // namespace optswitch
