// SPDX-License-Identifier: MIT
#include "core/system/file_identity.h"

#include "core/wide_text.h"

#include <windows.h>

namespace optswitch {

FileIdentity IdentityOf(const std::string& path)
{
    // A handle with no access rights and every sharing mode: it holds up no other program's
    // read, write, rename or delete while the numbers are asked.
    FileIdentity identity;
    const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileInformationByHandle(file, &info)) {
        identity.exists = true;
        identity.device = info.dwVolumeSerialNumber;
        identity.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(file);
    return identity;
}

} // namespace optswitch
