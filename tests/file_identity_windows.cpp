// SPDX-License-Identifier: MIT
#include "file_identity.h"

#include <windows.h>

std::string FileIdentity(const std::string& path)
{
    // Access 0 only reads attributes. FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, and full
    // sharing lets the query succeed while the file is held open elsewhere.
    const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "none";
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    // "unknown" means the file exists but its information could not be read, as against "none" for
    // an absent file.
    if (!known)
        return "unknown";
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":"
        + std::to_string(info.nFileIndexLow);
}

std::string ModificationStamp(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return "none";
    // The two halves of the FILETIME are kept as separate numbers joined by a colon, and are
    // compared only as text.
    return std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" + std::to_string(data.ftLastWriteTime.dwLowDateTime);
}

void SetModificationStampToPast(const std::string& path)
{
    const HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILETIME past {};
    // Only the high half is set and the low half stays zero. The null creation and access times
    // leave those two times unchanged.
    past.dwHighDateTime = 0x01BF54FC; // early 2000
    ::SetFileTime(file, nullptr, nullptr, &past);
    ::CloseHandle(file);
}
