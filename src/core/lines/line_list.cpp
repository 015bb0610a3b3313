/*
 * Reads a file's lines into a list and writes a list back; a save asks for an atomic replacement
 * and falls back to writing in place when that attempt throws WriteInPlaceInstead.
 */
#include "core/lines/line_list.h"

#include "core/save/file_replacement.h"
#include "core/lines/line_reader.h"

namespace optswitch {

LineList LoadLineList(const std::string& path)
{
    LineList lines;
    LineReader reader(path);
    reader.ForEachLine([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

namespace {

void WriteAll(const std::string& path, const LineList& lines, FileReplacement::Mode mode)
{
    FileReplacement replacement(path, mode);
    for (const auto& line : lines)
        replacement.WriteLine(line);
    replacement.Commit();
}

} // namespace

void SaveLineList(const std::string& path, const LineList& lines)
{
    try {
        WriteAll(path, lines, FileReplacement::Mode::Atomic);
    } catch (const WriteInPlaceInstead&) {
        WriteAll(path, lines, FileReplacement::Mode::InPlace);
    }
}

} // namespace optswitch
