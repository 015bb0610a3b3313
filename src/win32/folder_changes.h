// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace optswitch {

// Tells a window when an entry of one of some folders changed: a file or folder created, removed
// or renamed, a file's size or write time. A thread of its own waits on the system's change
// notifications and posts `message` to `window` for each; it wakes for nothing else, so an idle
// window costs no processor time. The notices may come in bursts: the window coalesces them.
class FolderChanges {
public:
    FolderChanges(HWND window, UINT message);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Follows these folders (UTF-16 paths), in place of those followed before. Nothing is done when
    // they are the ones followed and each still has its notification, or still does not exist: a
    // call after every notice costs a status call per folder. A folder that does not exist is not
    // followed until a later call finds it.
    void Follow(const std::vector<std::wstring>& folders);
    // The next Follow sets every notification afresh: a notification stays with the folder it was
    // set on, and another folder may have come to stand under its name (renamed or made there).
    void Renew() { InterlockedExchange(&lost_, 1); }

private:
    void Stop();
    bool UpToDate(const std::vector<std::wstring>& folders) const;
    static DWORD WINAPI Wait(void* self);

    HWND window_;
    UINT message_;
    std::vector<std::wstring> folders_;
    std::vector<HANDLE> notifications_; // one per folder; INVALID_HANDLE_VALUE where none
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
    volatile LONG lost_ = 0; // set by the thread when a notification stopped working
};

} // namespace optswitch
