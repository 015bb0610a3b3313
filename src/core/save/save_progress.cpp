// SPDX-License-Identifier: MIT
#include "core/save/save_progress.h"

#include "core/save/rollback_journal.h"
#include "core/system/file_system.h"
#include "core/system/folder_search.h"
#include "core/system/paths.h"

#include <filesystem>
#include <system_error>

namespace optswitch {

namespace {

void AddFile(std::string& mark, const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(FileSystemPath(file), error);
    const auto time = std::filesystem::last_write_time(FileSystemPath(file), error);
    mark += file + ":" + std::to_string(error ? 0 : size) + ":" + std::to_string(time.time_since_epoch().count()) + "\n";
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
