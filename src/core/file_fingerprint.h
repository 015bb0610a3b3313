// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// What tells, without reading a file, whether it may have changed: its size, its last write time,
// its identity on the disk (another file renamed over it has another) and its status change time
// where the system keeps one. Asking costs one status call and opens nothing.
struct FileFingerprint {
    bool exists = false;
    unsigned long long size = 0;
    long long writeTime = 0;  // nanoseconds on the clock of FingerprintClockNow
    long long changeTime = 0; // status change (POSIX) or creation (Windows), same clock
    unsigned long long identity = 0;
    unsigned long long device = 0;

    bool operator==(const FileFingerprint& other) const = default;
};

// The fingerprint of the file or folder at `path`; exists is false when there is nothing to ask about.
FileFingerprint FingerprintOf(const std::string& path);

// The present time on the clock the system stamps files with, in nanoseconds.
long long FingerprintClockNow();

} // namespace optswitch
