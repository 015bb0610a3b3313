// SPDX-License-Identifier: MIT
#include "core/system/deferred_signals.h"

#include <csignal>
#include <mutex>
#include <signal.h>

namespace optswitch::files {

namespace {

constexpr int Deferred[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int DeferredCount = sizeof(Deferred) / sizeof(Deferred[0]);

std::mutex guard;
int depth = 0;
struct sigaction previous[DeferredCount];
volatile std::sig_atomic_t pending = 0;

extern "C" void NoteSignal(int number)
{
    pending = number;
}

} // namespace

DeferredSignals::DeferredSignals()
{
    const std::lock_guard<std::mutex> lock(guard);
    if (depth++ > 0)
        return;
    pending = 0;
    for (int i = 0; i < DeferredCount; ++i) {
        ::sigaction(Deferred[i], nullptr, &previous[i]);
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction noting {};
        noting.sa_handler = NoteSignal;
        sigemptyset(&noting.sa_mask);
        noting.sa_flags = SA_RESTART;
        ::sigaction(Deferred[i], &noting, nullptr);
    }
}

DeferredSignals::~DeferredSignals()
{
    const std::lock_guard<std::mutex> lock(guard);
    if (--depth > 0)
        return;
    for (int i = 0; i < DeferredCount; ++i)
        ::sigaction(Deferred[i], &previous[i], nullptr);
    if (pending != 0) {
        const int number = pending;
        pending = 0;
        ::raise(number);
    }
}

bool DeferredSignals::Pending()
{
    return pending != 0;
}

} // namespace optswitch::files
