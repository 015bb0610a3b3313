// SPDX-License-Identifier: MIT
#include "core/save/save_notice.h"

#include <cstdio>
#include <mutex>

namespace optswitch {

namespace {

// Guards both the handler and the hook: each caller copies one under it and calls the copy after
// releasing it, so a handler that sets another handler does not deadlock.
std::mutex guard;
SaveNoticeHandler noticeHandler;
LockWaitHook waitHook;

} // namespace

void SetSaveNoticeHandler(SaveNoticeHandler handler)
{
    const std::lock_guard<std::mutex> lock(guard);
    noticeHandler = std::move(handler);
}

void SaveNotice(const std::string& text)
{
    SaveNoticeHandler handler;
    {
        const std::lock_guard<std::mutex> lock(guard);
        handler = noticeHandler;
    }
    if (handler) {
        handler(text);
        return;
    }
    // Without a handler, whether never set or set empty, the text becomes one flushed line on
    // standard error.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void SetLockWaitHook(LockWaitHook hook)
{
    const std::lock_guard<std::mutex> lock(guard);
    waitHook = std::move(hook);
}

void LockWaiting(std::chrono::milliseconds waited)
{
    LockWaitHook hook;
    {
        const std::lock_guard<std::mutex> lock(guard);
        hook = waitHook;
    }
    // With no hook set, the wait goes unreported.
    if (hook)
        hook(waited);
}

} // namespace optswitch
