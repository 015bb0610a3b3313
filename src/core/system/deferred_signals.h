// SPDX-License-Identifier: MIT
#pragma once

namespace optswitch::files {

// While an object of this class lives, an interrupt or termination request (SIGINT, SIGTERM,
// SIGHUP; on Windows the console's Ctrl+C, Ctrl+Break, close, logoff and shutdown events) does
// not end the process in the middle of a save: it is noted, and given back to the
// process when the last such object goes, so that the save finishes or is undone first. Signals
// that the process ignores stay ignored. Objects may nest and live on several threads.
class DeferredSignals {
public:
    DeferredSignals();
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

    // Whether a request came meanwhile: a save that can still be undone stops and undoes itself.
    static bool Pending();
};

} // namespace optswitch::files
