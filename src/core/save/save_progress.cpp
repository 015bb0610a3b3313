// SPDX-License-Identifier: MIT
#include "core/save/save_progress.h"

#include "core/save/rollback_journal.h"
#include "core/system/file_fingerprint.h"
#include "core/system/file_system.h"
#include "core/system/folder_search.h"

namespace optswitch {

namespace {

// The file's size and last write time, asked of the file itself rather than read from a folder
// listing, whose copy of them may lag behind while another program writes the file.
void AddFile(std::string& mark, const std::string& file)
{
    const FileFingerprint now = FingerprintOf(file);
    mark += file + ":" + std::to_string(now.size) + ":" + std::to_string(now.writeTime) + "\n";
}

void AddSideFiles(std::string& mark, const std::string& prefix)
{
    const std::string folder = files::FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    for (const std::string& name : EntryNames(folder))
        if (name.compare(0, namePrefix.size(), namePrefix) == 0)
            AddFile(mark, folder + name);
}

} // namespace

std::string SaveProgressMark(const std::string& path)
{
    const std::string target = files::FollowLinks(path);
    std::string mark;
    AddFile(mark, target);
    try {
        AddSideFiles(mark, SideFilePrefix(target, true));
        AddSideFiles(mark, SideFilePrefix(target, false, false));
    } catch (const std::exception&) {
        // A folder that cannot be listed shows no progress.
    }
    return mark;
}

} // namespace optswitch
