// SPDX-License-Identifier: MIT
#include "core/system/folder_watch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace optswitch::files {

FolderWatch::FolderWatch(const std::string& folder)
{
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        return;
    // A name comes by creation or by a rename into the folder (a journal is put in place by one);
    // the folder's own removal or move means that its path may now lead to another folder.
    if (::inotify_add_watch(descriptor_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0)
        Stop();
}

FolderWatch::~FolderWatch()
{
    Stop();
}

void FolderWatch::Stop()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool FolderWatch::TakeNewNames(std::vector<std::string>& names)
{
    if (!Active())
        return false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // nothing more has happened
        if (count <= 0) {
            Stop();
            return false;
        }
        for (ssize_t at = 0; at < count;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
                Stop();
                return false;
            }
            if (event.len > 0)
                names.emplace_back(buffer + at + sizeof event); // NUL-terminated, padded with NULs
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

} // namespace optswitch::files
