// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace optswitch {

// When a window looks at the files it follows after the system told it of a change. Another
// program's save comes as a burst of notices (a temporary file, a rename, writes): the files are
// looked at once the notices stopped for Quiet, so one save costs one look. A writer that never
// stops (a log written every 20 ms) is looked at all the same, at least once every MaxWait: the
// delay never reaches past MaxWait after the first notice that no look has answered.
//
// Both views use it the same way: on each notice, (re)start their single timer with Noticed(now);
// when the timer fires, call Looked() and then look.
class ChangeDelay {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Quiet {50};
    static constexpr std::chrono::milliseconds MaxWait {250};

    // A notice came at `now`: how long from now the look is due.
    std::chrono::milliseconds Noticed(Clock::time_point now)
    {
        if (!firstUnanswered_)
            firstUnanswered_ = now;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*firstUnanswered_ + MaxWait - now);
        return std::clamp(left, std::chrono::milliseconds {0}, Quiet);
    }
    // The look is under way: a notice from now on starts a new wait.
    void Looked() { firstUnanswered_.reset(); }

private:
    std::optional<Clock::time_point> firstUnanswered_;
};

} // namespace optswitch
