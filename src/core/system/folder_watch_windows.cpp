// SPDX-License-Identifier: MIT
#include "core/system/folder_watch.h"

namespace optswitch::files {

// Not watched on Windows: a reader looks for each name itself.
FolderWatch::FolderWatch(const std::string&)
{
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::Stop()
{
    descriptor_ = -1;
}

bool FolderWatch::TakeNewNames(std::vector<std::string>&)
{
    return false;
}

} // namespace optswitch::files
