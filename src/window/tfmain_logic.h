#pragma once

#include "core/config.h"
#include "window/default_error_text.h"
#include "core/option_table.h"
#include "window/tfmain_view.h"

#include <string>
#include <vector>

namespace optswitch {

// The window's behaviour, on no toolkit: the start-up sequence (FormCreate) and the handlers of the
// profile box and the save button, with their error handling. A toolkit's TfMain owns one, calls
// these from its events, and shows what it is told through TfMainView.
//
// Every handler catches its errors itself: an error after start-up goes to the view's default
// error display and the program goes on; an error during start-up shows the start-up message.
// The cause is also printed to standard error, since the start-up message hides it.
class TfMainLogic : private OptionRowFactory, private OptionStates {
public:
    explicit TfMainLogic(TfMainView& view);

    // The start-up sequence: reads `appDir` + "config.ini", builds the rows, writes the log, lists
    // the profiles into the box and applies the first. Returns false when it failed (no
    // "config.ini", a profile root that is missing or holds no profile): the start-up message was
    // shown, with what failed beneath it, and the program is to end. `notFoundHelp` is added
    // beneath a "config.ini" that could not be read (where it was looked for, how to start).
    // A first profile that cannot be read is reported as a failed pick is; the window opens.
    bool FormCreate(const std::string& appDir, const std::string& notFoundHelp = {});

    // The profile box's text changed or an entry was picked (even the one already shown): applies
    // the profile the box shows. A row whose key has a line in the file shows its state and is
    // enabled; a row without a line shows neither button and is disabled. A failure changes no row.
    void ProfilesChange();

    // A character typed into the profile box: replaced by the null character, which the box
    // discards, so the box's text is only ever set by picking an entry.
    void ProfilesKeyPress(char32_t& Key);

    // Saves the rows into the profile the box shows; a successful save is logged with its name.
    void Button1Click();

    // The user clicked a row's button: the rows hold a change that no save has written yet, until
    // a save or the next applied profile.
    void RowClicked();
    bool Unsaved() const { return unsaved_; }

    const Configuration& Config() const { return config_; }
    // The listed profile names, as bytes, in the box's order.
    const std::vector<std::string>& ProfileNames() const { return profileNames_; }

    static const char* const StartupErrorCaption;
    static const char* const StartupErrorText;

private:
    void CreateRow(int slot, const std::string& caption) override;
    void SetOn(int slot) override;
    void SetOff(int slot) override;
    bool IsOn(int slot) const override;

    void InitOptions();
    void Apply();
    std::string CurrentProfileName() const;
    void ReportError(const std::exception& error);
    void StartupFailed(const std::exception& error, const std::string& help);
    void SetUnsaved(bool unsaved);

    TfMainView& view_;
    Configuration config_;
    std::vector<std::string> profileNames_;
    bool unsaved_ = false;
};

} // namespace optswitch
