#pragma once

#include "config.h"
#include "option_table.h"
#include "profiles.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QKeyEvent;
class QRadioButton;
class ProfileListModel;

namespace Ui {
class TfMain;
}

// The one window: the profile box, the option rows with their "Be"/"Ki" buttons, the save
// button and the start-up log. Creating it runs the whole start-up sequence (FormCreate).
class TfMain : public QWidget, private optswitch::OptionRowFactory, public optswitch::OptionStates {
    Q_OBJECT

public:
    // `appDir` is the folder that holds "config.ini", ending in a separator.
    explicit TfMain(const std::string& appDir, QWidget* parent = nullptr);
    ~TfMain() override;

    // True when start-up failed: the error message was shown and the program is to end.
    bool StartupFailed() const { return startupFailed_; }

    const optswitch::Configuration& Config() const { return config_; }
    QGroupBox* OptionGroup(int slot) const { return OptionGroups[slot]; }
    QRadioButton* OnButton(int slot) const { return OptionButtons[slot][0]; }
    QRadioButton* OffButton(int slot) const { return OptionButtons[slot][1]; }

    // The option states, held by each row's radio buttons. Setting a state enables the row.
    void SetOn(int slot) override;
    void SetOff(int slot) override;
    bool IsOn(int slot) const override;
    // The applied profile has no line for the slot: the row shows no state and is disabled, so
    // that it neither claims a state the file does not hold nor takes a click a save would drop.
    void ShowNoLine(int slot);

    // The handlers; each throws on failure, and the event connections report it.
    void FormCreate(QObject* sender);
    void ProfilesChange(QObject* sender);
    bool ProfilesKeyPress(QObject* sender, const QKeyEvent& key); // true: the key is discarded
    void Button1Click(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateRow(int slot, const std::string& caption) override;
    void InitOptions();
    void AddLogEntry(const QString& text);

    // What the profile box names: one of its entries, or (text put in by other means than picking
    // an entry) a name of its own.
    struct ProfileChoice {
        int entry = -1;
        std::string name;
        bool operator==(const ProfileChoice& other) const { return entry == other.entry && name == other.name; }
    };
    ProfileChoice ChosenProfile() const;
    std::string NameOf(const ProfileChoice& choice) const;
    void EndOfChange();
    // Runs a handler at the edge of Qt's event loop, reporting its error in the default way.
    template <class Handler>
    void Guarded(Handler&& handler);

    std::unique_ptr<Ui::TfMain> ui_;
    ProfileListModel* profileNames_ = nullptr;
    optswitch::Configuration config_;
    std::array<QGroupBox*, optswitch::OptionTable::Capacity> OptionGroups {};
    std::array<std::array<QRadioButton*, 2>, optswitch::OptionTable::Capacity> OptionButtons {};
    bool startupFailed_ = false;
    // One change of the box reaches ProfilesChange through up to three signals (its text, its
    // entry, the pick): the choice applied last, and whether nothing has happened since.
    ProfileChoice applied_;
    bool justApplied_ = false;
};
