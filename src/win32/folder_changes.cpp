// SPDX-License-Identifier: MIT
#include "win32/folder_changes.h"

namespace optswitch {

namespace {

// What a save by another program touches, however it saves: a file created, renamed over or
// removed, written in place; and a folder created or removed in the profile root.
constexpr DWORD Changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE
    | FILE_NOTIFY_CHANGE_LAST_WRITE;

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

FolderChanges::FolderChanges(HWND window, UINT message)
    : window_(window)
    , message_(message)
    , stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

FolderChanges::~FolderChanges()
{
    Stop();
    for (HANDLE notification : notifications_)
        if (notification != INVALID_HANDLE_VALUE)
            FindCloseChangeNotification(notification);
    if (stop_)
        CloseHandle(stop_);
}

bool FolderChanges::UpToDate(const std::vector<std::wstring>& folders) const
{
    if (folders != folders_ || lost_ != 0)
        return false;
    // A folder removed drops its notification (on Windows an open one would keep the folder from
    // going away); one created since gets one.
    for (std::size_t index = 0; index < folders_.size(); ++index)
        if ((notifications_[index] != INVALID_HANDLE_VALUE) != IsFolder(folders_[index]))
            return false;
    return true;
}

void FolderChanges::Follow(const std::vector<std::wstring>& folders)
{
    if (!stop_ || UpToDate(folders))
        return;
    Stop();
    for (HANDLE notification : notifications_)
        if (notification != INVALID_HANDLE_VALUE)
            FindCloseChangeNotification(notification);
    notifications_.clear();
    folders_ = folders;
    lost_ = 0;
    bool any = false;
    for (const auto& folder : folders_) {
        notifications_.push_back(FindFirstChangeNotificationW(folder.c_str(), FALSE, Changes));
        any = any || notifications_.back() != INVALID_HANDLE_VALUE;
    }
    if (any) {
        ResetEvent(stop_);
        thread_ = CreateThread(nullptr, 0, Wait, this, 0, nullptr);
    }
}

void FolderChanges::Stop()
{
    if (!thread_)
        return;
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

// The thread: waits until a folder changes or it is told to stop. The notifications stay as the
// window made them while the thread runs; the window stops it before it changes them.
DWORD WINAPI FolderChanges::Wait(void* data)
{
    auto* self = static_cast<FolderChanges*>(data);
    std::vector<HANDLE> waited {self->stop_};
    std::vector<const std::wstring*> folders {nullptr};
    for (std::size_t index = 0; index < self->notifications_.size(); ++index)
        if (self->notifications_[index] != INVALID_HANDLE_VALUE) {
            waited.push_back(self->notifications_[index]);
            folders.push_back(&self->folders_[index]);
        }
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0)
            return 0;
        const DWORD index = woken - WAIT_OBJECT_0;
        if (index >= waited.size()) {
            // The wait itself failed: the window follows the folders afresh on the notice.
            InterlockedExchange(&self->lost_, 1);
            PostMessageW(self->window_, self->message_, 0, 0);
            WaitForSingleObject(self->stop_, INFINITE);
            return 0;
        }
        // Armed again before the notice goes out: a change made while the window looks is told too.
        // A folder that went away, or a notification that cannot be armed again, is waited on no
        // more, so that it cannot wake the thread over and over.
        if (!FindNextChangeNotification(waited[index]) || !IsFolder(*folders[index])) {
            InterlockedExchange(&self->lost_, 1);
            waited.erase(waited.begin() + index);
            folders.erase(folders.begin() + index);
        }
        PostMessageW(self->window_, self->message_, 0, 0);
    }
}

} // namespace optswitch
