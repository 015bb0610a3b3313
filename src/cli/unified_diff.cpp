// SPDX-License-Identifier: MIT
#include "cli/unified_diff.h"

#include "core/errors.h"

#include <algorithm>
#include <memory>

namespace optswitch::cli {

namespace {

// Appends one patch line with its prefix, as a diff shows it.
void AppendLine(Spool& diff, char prefix, Spool& line)
{
    diff.Append(std::string_view(&prefix, 1));
    diff.AppendSpool(line);
    if (line.Last() != '\n')
        diff.Append("\n\\ No newline at end of file\n");
}

// The file's name in the diff's "---" and "+++" lines, and the tab that ends it, as diff -u
// writes it: patch and git apply read a name up to the tab, so a name with spaces is read whole.
// A name that a tab, a line break or another control character would cut, that holds a double
// quote (which opens a quoted name), or that begins with a blank (which both tools skip) is
// written in double quotes with C escapes, as git writes such names and as both tools read them;
// any other name as it is, bytes that are not UTF-8 included.
std::string HeaderName(const std::string& name)
{
    const bool plain = std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '"'; })
        && (name.empty() || name.front() != ' ');
    if (plain)
        return name + "\t";
    std::string quoted = "\"";
    for (const unsigned char c : name) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7))};
                quoted.append(octal, sizeof octal);
            } else {
                quoted += char(c);
            }
        }
    }
    return quoted + "\"\t";
}

} // namespace

Spool::~Spool()
{
    Clear();
}

void Spool::Clear()
{
    memory_.clear();
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    spilled_ = 0;
    last_ = '\0';
}

void Spool::Append(std::string_view text)
{
    if (text.empty())
        return;
    last_ = text.back();
    memory_.append(text);
    if (memory_.size() < MemoryLimit)
        return;
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_)
            throw Error("Cannot create a temporary file for the diff");
    }
    if (std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
        throw Error("Cannot write a temporary file for the diff");
    spilled_ += memory_.size();
    memory_.clear();
}

template <class Each>
void Spool::ForEachPiece(Each&& each)
{
    if (file_) {
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
            throw Error("Cannot read a temporary file for the diff");
        std::unique_ptr<char[]> buffer(new char[MemoryLimit]);
        for (unsigned long long left = spilled_; left > 0;) {
            const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(left, MemoryLimit));
            if (std::fread(buffer.get(), 1, want, file_) != want)
                throw Error("Cannot read a temporary file for the diff");
            if (!each(std::string_view(buffer.get(), want)))
                return;
            left -= want;
        }
        std::fseek(file_, 0, SEEK_END);
    }
    each(std::string_view(memory_));
}

void Spool::AppendSpool(Spool& other)
{
    other.ForEachPiece([&](std::string_view piece) {
        Append(piece);
        return true;
    });
}

bool Spool::WriteTo(TextOutput& out)
{
    ForEachPiece([&](std::string_view piece) {
        out << piece;
        return out.Good();
    });
    return out.Good();
}

void UnifiedDiffSink::Restart()
{
    pieceBefore_->Clear();
    pieceAfter_.Clear();
    pieceStarted_ = pieceChanged_ = false;
    oldLine_ = newLine_ = 1;
    context_.clear();
    hunkOpen_ = false;
    hunk_.Clear();
    diff_.Clear();
}

void UnifiedDiffSink::Kept(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
        pieceBefore_->Append(bytes.substr(0, end));
        if (pieceChanged_)
            pieceAfter_.Append(bytes.substr(0, end));
        pieceStarted_ = true;
        if (bytes[end - 1] == '\n')
            EndPiece();
        bytes.remove_prefix(end);
    }
}

void UnifiedDiffSink::Line(std::string_view before, std::string_view after)
{
    if (!pieceChanged_) {
        pieceAfter_.Clear();
        pieceAfter_.AppendSpool(*pieceBefore_); // what the piece kept so far
        pieceChanged_ = true;
    }
    pieceBefore_->Append(before);
    pieceAfter_.Append(after); // the same break as before: the piece ends on both sides alike
    pieceStarted_ = true;
    if (!before.empty() && before.back() == '\n')
        EndPiece();
}

void UnifiedDiffSink::EndPiece()
{
    if (pieceChanged_) {
        if (!hunkOpen_)
            OpenHunk();
        for (const auto& unchanged : context_)
            AppendLine(hunk_, ' ', *unchanged);
        hunkOldCount_ += context_.size() + 1;
        hunkNewCount_ += context_.size() + 1;
        context_.clear();
        AppendLine(hunk_, '-', *pieceBefore_);
        AppendLine(hunk_, '+', pieceAfter_);
        pieceBefore_->Clear();
        pieceAfter_.Clear();
    } else {
        context_.push_back(std::move(pieceBefore_));
        pieceBefore_ = std::make_unique<Spool>();
        if (hunkOpen_ && context_.size() == 2 * Context)
            CloseHunk(Context); // the next change is too far away to share this hunk
        if (!hunkOpen_ && context_.size() > Context)
            context_.pop_front();
    }
    ++oldLine_;
    ++newLine_;
    pieceStarted_ = pieceChanged_ = false;
}

void UnifiedDiffSink::OpenHunk()
{
    hunkOpen_ = true;
    hunkOld_ = oldLine_ - context_.size();
    hunkNew_ = newLine_ - context_.size();
    hunkOldCount_ = hunkNewCount_ = 0;
    hunk_.Clear();
}

void UnifiedDiffSink::CloseHunk(std::size_t trailing)
{
    trailing = std::min(trailing, context_.size());
    for (std::size_t i = 0; i < trailing; ++i)
        AppendLine(hunk_, ' ', *context_[i]);
    hunkOldCount_ += trailing;
    hunkNewCount_ += trailing;
    context_.erase(context_.begin(), context_.begin() + static_cast<long>(trailing));
    if (diff_.Empty())
        diff_.Append("--- " + HeaderName(label_) + "\n+++ " + HeaderName(label_) + "\n");
    diff_.Append("@@ -" + std::to_string(hunkOld_) + "," + std::to_string(hunkOldCount_) + " +" + std::to_string(hunkNew_) + ","
        + std::to_string(hunkNewCount_) + " @@\n");
    diff_.AppendSpool(hunk_);
    hunk_.Clear();
    hunkOpen_ = false;
}

bool UnifiedDiffSink::WriteTo(TextOutput& out)
{
    if (pieceStarted_)
        EndPiece(); // the last line, without LF
    if (hunkOpen_)
        CloseHunk(Context);
    return diff_.WriteTo(out);
}

} // namespace optswitch::cli
