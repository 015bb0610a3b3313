// SPDX-License-Identifier: MIT
#pragma once

#include "core/config.h"
#include "core/option_table.h"
#include "window/window_controller.h"
#include "window/window_view.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QCloseEvent;
class FileFollower;
class QGroupBox;
class QTimer;
class QKeyEvent;
class QRadioButton;
class ProfileListModel;

namespace Ui {
class MainWindow;
}

// The one window on Qt: the profile box, the option rows with their "Be"/"Ki" buttons, the save
// button and the start-up log. What it does is WindowController's (the start-up sequence and the
// handlers, with their errors); this class shows it and passes the user's events on. Creating it
// runs the start-up sequence (Start).
class MainWindow : public QWidget, public optswitch::WindowView {
    Q_OBJECT

public:
    // `appDir` is the folder that holds "config.ini", ending in a separator; `notFoundHelp` goes
    // beneath the start-up message when it cannot be read.
    explicit MainWindow(const std::string& appDir, const std::string& notFoundHelp = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // True when start-up failed: the error message was shown and the program is to end.
    bool StartupFailed() const { return startupFailed_; }

    const optswitch::Configuration& Config() const { return controller_.Config(); }
    // A row's controls, built first if they are not yet.
    QGroupBox* OptionFrame(int slot);
    QRadioButton* OnButton(int slot);
    QRadioButton* OffButton(int slot);

    // WindowView: the rows, the profile box, the log and the error boxes.
    void CreateRow(int slot, const std::string& caption) override;
    void SetOn(int slot) override;
    void SetOff(int slot) override;
    void SetNone(int slot) override;
    bool IsOn(int slot) const override;
    void EnableRow(int slot, bool enabled) override;
    void FillProfiles(const std::vector<std::string>& names) override;
    void ShowProfileEntry(int entry) override;
    void Watch(const std::vector<std::string>& paths) override;
    int PickedProfile() const override;
    std::string ShownProfileText() const override;
    void AddLogLine(const std::string& timeStamp, const std::string& text) override;
    void ShowDefaultError(const std::string& text) override;
    void ShowStartupError(const std::string& caption, const std::string& text) override;
    void ShowUnsaved(bool unsaved) override;
    optswitch::UnsavedAnswer AskAboutUnsaved(const std::string& text) override;
    void KeepAnsweringWhileWaiting() override;
    void WaitEnded() override;

    // The desktop session ends (logout, shutdown) and the session manager asks whether it may:
    // asked like a close when `mayAsk` (the manager allows a question), answered yes otherwise
    // (the clicks are then lost, as on any ending that asks nothing). True when it may end.
    bool SessionMayEnd(bool mayAsk);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing with clicks that no save has written asks first; the logic decides.
    void closeEvent(QCloseEvent* event) override;

private:
    // What the profile box names: one of its entries, or (text put in by other means than picking
    // an entry) a name of its own.
    struct ProfileChoice {
        int entry = -1;
        std::string name;
        bool operator==(const ProfileChoice& other) const { return entry == other.entry && name == other.name; }
    };
    // One of the box's signals: applies the profile it names, once per change.
    void ProfileBoxSignal();
    void EndOfChange();
    // A followed file or folder changed: the logic looks (once a burst of notices is over, or has
    // gone on for long), then the files are followed afresh.
    void FilesChanged();
    // A key pressed in the box: true when it is a typed character, which is dropped.
    bool TypedIntoProfileBox(const QKeyEvent& key);

    std::unique_ptr<Ui::MainWindow> ui_;
    // The log's lines while the window is being made: they go into the list in one insert, scrolled
    // once to the newest (each line on its own costs the list a layout and a scroll, and each scroll
    // a round trip to the display server for the pointer's place).
    QStringList startLog_;
    bool gatheringLog_ = true;
    void PutGatheredLog();
    ProfileListModel* profileNames_ = nullptr;
    // Builds the controls of the rows up to `end` (not included) that have none yet.
    void BuildRows(int end);
    void BuildRow(int slot);

    // A row as the logic left it, kept while its controls are not built: only the rows the panel
    // shows at first are built before the window's first drawing, the others right after it (or
    // as soon as anything needs them), so that a hundred rows cost the first drawing no more than
    // five.
    struct Row {
        QString caption;
        char state = 0; // 0 neither button checked, 1 "Be", 2 "Ki"
        bool enabled = true;
    };
    std::array<Row, optswitch::OptionTable::Capacity> rows_ {};
    int rowCount_ = 0;
    int builtRows_ = 0;
    // The start's second half: the rows out of sight, and the watch on the files.
    void FinishStart();
    bool finishScheduled_ = false;
    bool started_ = false;
    std::array<QGroupBox*, optswitch::OptionTable::Capacity> optionFrames_ {};
    std::array<std::array<QRadioButton*, 2>, optswitch::OptionTable::Capacity> optionButtons_ {};
    bool startupFailed_ = false;
    // One change of the box reaches ProfilePicked through up to three signals (its text, its
    // entry, the pick): the choice applied last, and whether nothing has happened since.
    ProfileChoice applied_;
    bool justApplied_ = false;
    bool settingRows_ = false;   // the controller sets a row's state: no click of the user's
    bool waitCursor_ = false;    // the busy cursor is shown while a long read or save runs
    bool sessionAgreed_ = false; // the user let the session end: its closing of the window asks no more
    FileFollower* follower_ = nullptr;
    optswitch::WindowController controller_ {*this};
};
