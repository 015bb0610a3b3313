// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

namespace optswitch {

// What a caller hears while the core reads or saves a profile, besides the result: notices for the
// user (an interrupted save was put back, a save waits for another program, a folder is not
// listed) and, while a save waits for another program's save of the same file, a call about every
// 20 ms, so that a window can keep painting and show that it is busy. The caller owns the observer
// and passes it to each call; the core keeps none.
class SaveObserver {
public:
    virtual ~SaveObserver() = default;
    virtual void Notice(const std::string& text) = 0;
    virtual void Waiting(std::chrono::milliseconds waited) { static_cast<void>(waited); }
};

// An observer that writes each notice as one line on standard error and ignores the waiting:
// what a program without a log of its own wants.
SaveObserver& NoticesToStandardError();

} // namespace optswitch
