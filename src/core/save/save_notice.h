// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace optswitch {

// What a save tells the user besides its result: that an interrupted save was rolled back, that
// it waits for another program's save. By default one line on standard error; a program with a
// log of its own (the window) sends it there instead.
using SaveNoticeHandler = std::function<void(const std::string& text)>;
void SetSaveNoticeHandler(SaveNoticeHandler handler); // an empty handler restores the default
void SaveNotice(const std::string& text);

// Called again and again (about every 100 ms) while a save waits for another program's save of
// the same file, with how long it has waited: a window keeps painting and shows it is busy.
using LockWaitHook = std::function<void(std::chrono::milliseconds waited)>;
void SetLockWaitHook(LockWaitHook hook);
void LockWaiting(std::chrono::milliseconds waited);

} // namespace optswitch
