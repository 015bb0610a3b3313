// SPDX-License-Identifier: MIT
#include "core/line_list.h"

#include "core/save/file_replacement.h"
#include "core/lines/line_reader.h"

namespace optswitch {

LineList LoadLineList(const std::string& path)
{
    LineList lines;
    LineReader reader(path);
    // Each line is copied into the list inside the callback, because the view points into the
    // reader's buffer and is valid only during that call.
    reader.ForEachLine([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void SaveLineList(const std::string& path, const LineList& lines)
{
    FileReplacement replacement(path);
    for (const auto& line : lines)
        replacement.WriteLine(line);
    replacement.Commit();
}

} // namespace optswitch
