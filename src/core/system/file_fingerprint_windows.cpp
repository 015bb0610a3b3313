// SPDX-License-Identifier: MIT
#include "core/file_fingerprint.h"

#include "core/wide_text.h"

#include <windows.h>

namespace optswitch {

namespace {

long long Nanoseconds(const FILETIME& time)
{
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

} // namespace

FileFingerprint FingerprintOf(const std::string& path)
{
    // The attributes come from the folder's entry: no handle is opened, so no other program's
    // rename or delete is ever held up by this look.
    WIN32_FILE_ATTRIBUTE_DATA info {};
    FileFingerprint fingerprint;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &info))
        return fingerprint;
    fingerprint.exists = true;
    fingerprint.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    fingerprint.writeTime = Nanoseconds(info.ftLastWriteTime);
    fingerprint.changeTime = Nanoseconds(info.ftCreationTime);
    return fingerprint;
}

long long FingerprintClockNow()
{
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    return Nanoseconds(now);
}

} // namespace optswitch
