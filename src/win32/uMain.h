// SPDX-License-Identifier: MIT
#pragma once

#include "window/tfmain_logic.h"
#include "window/tfmain_view.h"

#include "win32/folder_changes.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The one window on the Win32 common controls: the profile box, the option rows with their
// "Be"/"Ki" buttons in the scroll box SB, the save button and the start-up log. What it does is
// TfMainLogic's; this class only shows it and passes the user's events on.
class TfMain : public optswitch::TfMainView {
public:
    // Creates the window and its fixed controls, hidden.
    TfMain();
    ~TfMain() override;
    TfMain(const TfMain&) = delete;
    TfMain& operator=(const TfMain&) = delete;

    // The start-up sequence; false when it failed (its message was shown).
    bool FormCreate(const std::string& appDir, const std::string& notFoundHelp = {})
    {
        return logic_.FormCreate(appDir, notFoundHelp);
    }
    void Show(int how);
    HWND Handle() const { return fMain_; }
    // Called after each message: scrolls the option row that took the focus into view.
    void KeepFocusInView();

    // TfMainView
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

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ScrollBoxTipsProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK RowButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK RowFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR slot, DWORD_PTR self);
    static LRESULT CALLBACK ProfilesEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleProfilesEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

    int Scaled(int designPixels) const;
    void UseDpi(UINT dpi);
    void LayOut();
    void PlaceRow(int slot, POINT scrolled);
    void ScheduleProfilesChange();
    // The width of `text` in the window's font, in pixels.
    int TextWidth(const std::wstring& text) const;
    // Shows `text` as the tip of `control` when the mouse rests on it; the control gives its tip its
    // mouse messages through RelayToTips.
    void AddTip(HWND control, const std::wstring& text);
    LRESULT RelayToTips(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void CopyProfileName(HWND edit);

    HWND fMain_ = nullptr;
    // The fixed controls, named as in the window's design.
    HWND GroupBox1 = nullptr;
    HWND Log = nullptr;
    HWND SB = nullptr;
    HWND Button1 = nullptr;
    HWND Profiles = nullptr;
    HWND tips_ = nullptr;           // the tips of the rows whose caption is cut
    std::vector<int> tippedSlots_; // those rows
    std::vector<HWND> OptionGroups;
    std::vector<std::array<HWND, 2>> OptionButtons;

    UINT dpi_ = 96;
    HFONT font_ = nullptr;
    bool profilesChangePending_ = false;
    int shownBeforeDrop_ = -1; // the entry the box showed when its list was dropped
    HWND lastFocus_ = nullptr;
    bool waiting_ = false; // a save waits for another program's: the busy cursor is shown
    // Tells the window when a watched folder changed (the shown file's, the profile root).
    std::unique_ptr<optswitch::FolderChanges> folderChanges_;
    optswitch::TfMainLogic logic_ {*this};
};
