#include "cli/unified_diff.h"

#include "core/system/errors.h"

#include <algorithm>
#include <vector>

namespace optswitch::cli {

namespace {

// A run of the file's lines that is one line for patch tools before the save: the lines up to and
// including the first whose break holds an LF (or the end of the file). A save ends each of them
// in CR LF, so afterwards the same run is one patch line per line.
struct Piece {
    std::string_view before;
    std::string after;
    std::size_t afterLines = 0;
    bool changed() const { return before != after; }
};

std::vector<Piece> Pieces(std::string_view before, const LineList& after, const std::string& label)
{
    std::vector<Piece> pieces;
    std::size_t line = 0;
    std::size_t pieceStart = 0;
    Piece piece;
    for (std::size_t at = 0; at < before.size();) {
        // One line of the file with its break, split as the reader splits: CR, LF or CR LF.
        std::size_t end = before.find_first_of("\r\n", at);
        bool lineFeed = false;
        if (end == std::string_view::npos) {
            end = before.size();
        } else {
            if (before[end] == '\r' && end + 1 < before.size() && before[end + 1] == '\n')
                ++end;
            lineFeed = before[end] == '\n';
            ++end;
        }
        if (line == after.size())
            throw Error("The file \"" + label + "\" changed while it was read");
        piece.after += after[line++] + "\r\n";
        ++piece.afterLines;
        at = end;
        if (lineFeed || at == before.size()) {
            piece.before = before.substr(pieceStart, at - pieceStart);
            pieces.push_back(std::move(piece));
            piece = Piece {};
            pieceStart = at;
        }
    }
    if (line != after.size())
        throw Error("The file \"" + label + "\" changed while it was read");
    return pieces;
}

// Appends lines of text with a prefix each, as a diff shows them.
void AppendLines(std::string& diff, char prefix, std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        diff += prefix;
        diff.append(text.substr(0, end));
        if (text[end - 1] != '\n')
            diff += "\n\\ No newline at end of file\n";
        text.remove_prefix(end);
    }
}

} // namespace

std::string UnifiedDiff(std::string_view before, const LineList& after, const std::string& label)
{
    constexpr std::size_t Context = 3;
    const std::vector<Piece> pieces = Pieces(before, after, label);
    std::vector<std::size_t> changed;
    // Where each piece starts, counted in patch lines before and after the save (from 1).
    std::vector<std::size_t> oldLine(pieces.size() + 1, 1), newLine(pieces.size() + 1, 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].changed())
            changed.push_back(i);
        oldLine[i + 1] = oldLine[i] + 1;
        newLine[i + 1] = newLine[i] + pieces[i].afterLines;
    }
    if (changed.empty())
        return {};

    std::string diff = "--- " + label + "\n+++ " + label + "\n";
    for (std::size_t first = 0; first < changed.size();) {
        // A hunk takes every change whose context touches the previous one's.
        std::size_t last = first;
        while (last + 1 < changed.size() && changed[last + 1] - changed[last] <= 2 * Context)
            ++last;
        const std::size_t from = changed[first] >= Context ? changed[first] - Context : 0;
        const std::size_t to = std::min(pieces.size(), changed[last] + Context + 1);
        diff += "@@ -" + std::to_string(oldLine[from]) + "," + std::to_string(oldLine[to] - oldLine[from]) + " +"
            + std::to_string(newLine[from]) + "," + std::to_string(newLine[to] - newLine[from]) + " @@\n";
        for (std::size_t i = from; i < to; ++i) {
            if (pieces[i].changed()) {
                AppendLines(diff, '-', pieces[i].before);
                AppendLines(diff, '+', pieces[i].after);
            } else {
                AppendLines(diff, ' ', pieces[i].before);
            }
        }
        first = last + 1;
    }
    return diff;
}

} // namespace optswitch::cli
