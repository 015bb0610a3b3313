// SPDX-License-Identifier: MIT
#include "core/file_fingerprint.h"

#include <sys/stat.h>
#include <time.h>

namespace optswitch {

namespace {

long long Nanoseconds(const timespec& time)
{
    // Seconds are scaled to nanoseconds and the nanosecond part is added: 2 s and 5 ns give
    // 2000000005.
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

} // namespace

FileFingerprint FingerprintOf(const std::string& path)
{
    struct stat info {};
    FileFingerprint fingerprint;
    // A path that cannot be stat'ed returns the default fingerprint, with exists false.
    if (::stat(path.c_str(), &info) != 0)
        return fingerprint;
    fingerprint.exists = true;
    fingerprint.size = static_cast<unsigned long long>(info.st_size);
    fingerprint.writeTime = Nanoseconds(info.st_mtim);
    // The ctime also moves on metadata changes such as chmod or rename, which the write time
    // misses.
    fingerprint.changeTime = Nanoseconds(info.st_ctim);
    fingerprint.identity = static_cast<unsigned long long>(info.st_ino);
    fingerprint.device = static_cast<unsigned long long>(info.st_dev);
    return fingerprint;
}

long long FingerprintClockNow()
{
    // The realtime clock shares its epoch with st_mtim, so the result can be compared with
    // writeTime.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

} // namespace optswitch
