// SPDX-License-Identifier: MIT
#include "core/system/deferred_signals.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <signal.h>

namespace optswitch::files {

namespace {

constexpr int Deferred[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int DeferredCount = sizeof(Deferred) / sizeof(Deferred[0]);

// The noting handler is put in place by the first save. Where the process had the default action
// (its end), the handler stays in place between saves, so that a run of many saves does not change
// the handlers twice for each; with no save going on, it ends the process as the default would.
// A handler of the process's own is given back after each save.
std::mutex guard;
std::atomic<int> depth {0};
struct sigaction previous[DeferredCount];
bool noting[DeferredCount];
volatile std::sig_atomic_t pending = 0;

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

bool HadDefaultAction(int index)
{
    return !(previous[index].sa_flags & SA_SIGINFO) && previous[index].sa_handler == SIG_DFL;
}

void GiveBack(int index)
{
    noting[index] = false;
    ::sigaction(Deferred[index], &previous[index], nullptr);
}

extern "C" void NoteSignal(int number)
{
    if (depth.load() > 0) {
        pending = number;
        return;
    }
    // No save going on, and this handler is only left in place over the default action.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

} // namespace

DeferredSignals::DeferredSignals()
{
    const std::lock_guard<std::mutex> lock(guard);
    if (depth.fetch_add(1) > 0)
        return;
    pending = 0;
    for (int i = 0; i < DeferredCount; ++i) {
        if (noting[i])
            continue;
        ::sigaction(Deferred[i], nullptr, &previous[i]);
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = NoteSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        ::sigaction(Deferred[i], &handler, nullptr);
        noting[i] = true;
    }
}

DeferredSignals::~DeferredSignals()
{
    const std::lock_guard<std::mutex> lock(guard);
    if (depth.fetch_sub(1) > 1)
        return;
    const int number = pending;
    pending = 0;
    for (int i = 0; i < DeferredCount; ++i)
        if (noting[i] && (number != 0 || !HadDefaultAction(i)))
            GiveBack(i);
    if (number != 0)
        ::raise(number);
}

bool DeferredSignals::Pending()
{
    return pending != 0;
}

} // namespace optswitch::files
