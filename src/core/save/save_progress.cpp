// SPDX-License-Identifier: MIT
#include "core/save/save_progress.h"
#include "core/paths.h"

#include "core/save/rollback_journal.h"

namespace optswitch {

namespace {

// The file's size and last write time, asked of the file itself rather than read from a folder
// listing, whose copy of them may lag behind while another program writes the file.
void AddFile(files::System& system, std::string& mark, const std::string& file)
{
    const FileFingerprint now = system.FingerprintOf(file);
    mark += file + ":" + std::to_string(now.size) + ":" + std::to_string(now.writeTime) + "\n";
}

void AddSideFiles(files::System& system, std::string& mark, const std::string& prefix)
{
    const std::string folder = files::FolderOf(prefix);
    const std::string namePrefix = prefix.substr(folder.size());
    for (const std::string& name : system.EntryNames(folder))
        if (name.compare(0, namePrefix.size(), namePrefix) == 0)
            AddFile(system, mark, folder + name);
}

} // namespace

std::string SaveProgressMark(const std::string& path, files::System& system)
{
    const std::string target = system.FollowLinks(path);
    std::string mark;
    AddFile(system, mark, target);
    try {
        AddSideFiles(system, mark, SideFilePrefix(system, target, true));
        AddSideFiles(system, mark, SideFilePrefix(system, target, false, false));
    } catch (const std::exception&) {
        // A folder that cannot be listed shows no progress.
    }
    return mark;
}

} // namespace optswitch
