// SPDX-License-Identifier: MIT
#pragma once

#include "window/change_delay.h"
#include "window/window_controller.h"
#include "window/window_view.h"

#include "win32/folder_changes.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The one window on the Win32 common controls: the profile box, the option rows with their
// "Be"/"Ki" buttons in the option panel (a scroll box), the save button and the start-up log. What it does is
// WindowController's; this class only shows it and passes the user's events on.
class MainWindow : public optswitch::WindowView {
public:
    // Creates the window and its fixed controls, hidden; config.ini in `appDir` and the profile
    // folder are read meanwhile, on a thread of their own, for Start.
    explicit MainWindow(const std::string& appDir);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The start-up sequence; false when it failed (its message was shown).
    bool Start(const std::string& appDir, const std::string& notFoundHelp = {})
    {
        return controller_.Start(appDir, notFoundHelp);
    }
    void Show(int how);
    HWND Handle() const { return window_; }
    // Called after each message: scrolls the option row that took the focus into view.
    void KeepFocusInView();

    // WindowView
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
    static LRESULT CALLBACK ProfileBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ProfileEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleProfileEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

    int Scaled(int designPixels) const;
    void UseDpi(UINT dpi);
    void LayOut();
    void PlaceOnWorkArea();
    void PlaceRow(int slot, POINT scrolled);
    void SchedulePick();
    // The width of `text` in the window's font, in pixels.
    int TextWidth(const std::wstring& text) const;
    // Shows `text` as the tip of `control` when the mouse rests on it; the control gives its tip its
    // mouse messages through RelayToTips.
    void AddTip(HWND control, const std::wstring& text);
    LRESULT RelayToTips(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void CopyProfileName(HWND edit);

    HWND window_ = nullptr;
    // The fixed controls, named as in the window's design.
    HWND logFrame_ = nullptr;
    HWND logList_ = nullptr;
    HWND optionPanel_ = nullptr;
    HWND saveButton_ = nullptr;
    HWND profileBox_ = nullptr;
    HWND tips_ = nullptr;          // the tips of the rows whose caption is cut
    std::vector<int> tippedSlots_; // those rows
    std::vector<HWND> optionFrames_;
    std::vector<std::array<HWND, 2>> optionButtons_;

    UINT dpi_ = 96;
    HFONT font_ = nullptr;
    bool pickPending_ = false;
    // While the list is dropped (and until its closing without a pick is handled): the entry the
    // box shows, which Esc goes back to; -1 otherwise.
    int shownBeforeDrop_ = -1;
    HWND lastFocus_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr; // given the keyboard again when the window is active again
    bool waiting_ = false;                   // a long read or save runs: the busy cursor is shown
    // The shown file's change time when the window last looked at it: a rewrite that keeps the
    // size and the write time (sync tools put the time back) still moves it.
    std::string changeTimePath_;
    LONGLONG changeTime_ = 0;
    // Whether the shown file's change time moved since the window last looked at it.
    bool ShownFileRewritten();
    // Tells the window when a watched folder changed (the shown file's, the profile root).
    std::unique_ptr<optswitch::FolderChanges> folderChanges_;
    optswitch::ChangeDelay changeDelay_;
    optswitch::WindowController controller_ {*this};
};
