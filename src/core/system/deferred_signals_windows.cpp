// SPDX-License-Identifier: MIT
#include "core/system/deferred_signals.h"

namespace optswitch::files {

// A console program on Windows is ended by Ctrl+C through its control handler, which the C runtime
// reports as SIGINT; the in-place save's journal makes such an end recoverable on the next open.
DeferredSignals::DeferredSignals() = default;
DeferredSignals::~DeferredSignals() = default;

bool DeferredSignals::Pending()
{
    return false;
}

} // namespace optswitch::files
