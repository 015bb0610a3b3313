// SPDX-License-Identifier: MIT
#pragma once

#include "cli/text_output.h"
#include "core/profile_store.h"

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace optswitch::cli {

// Text that is kept in memory while it is small and in an unnamed temporary file once it grows,
// so that a diff of any size holds little memory.
class Spool {
public:
    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    void Append(std::string_view text);
    void AppendSpool(Spool& other);
    // Writes everything out; false when the stream fails.
    bool WriteTo(TextOutput& out);
    bool Empty() const { return memory_.empty() && spilled_ == 0; }
    void Clear();

private:
    template <class Each>
    void ForEachPiece(Each&& each);
    static constexpr std::size_t MemoryLimit = std::size_t {1024} * 1024;
    std::string memory_;
    std::FILE* file_ = nullptr;
    unsigned long long spilled_ = 0;
};

// The unified diff (three lines of context) that takes a profile file from its bytes before a set
// to what the set writes, made line by line as the set passes over the file. The diff is exact:
// its lines are the file's lines as patch tools split them (at LF), with every CR kept and a last
// line without LF marked "\ No newline at end of file", so `patch` or `git apply` turns a copy of
// the file into exactly the bytes of the set. Nothing at all when the bytes would not change.
class UnifiedDiffSink : public LineChangeSink {
public:
    explicit UnifiedDiffSink(std::string label)
        : label_(std::move(label))
    {
    }
    void Line(std::string_view before, std::string_view after) override;
    void Restart() override;
    // Writes the diff once every line has come; false when the stream fails.
    bool WriteTo(TextOutput& out);

private:
    static constexpr std::size_t Context = 3;
    void EndPiece();
    void OpenHunk();
    void CloseHunk(std::size_t trailing);

    std::string label_;
    // The piece being gathered: the file's lines up to one that ends in LF, one patch line before.
    std::string pieceBefore_, pieceAfter_;
    std::size_t pieceAfterLines_ = 0;
    // Patch line numbers (from 1) where the next piece starts, before and after.
    std::size_t oldLine_ = 1, newLine_ = 1;
    std::deque<std::string> context_; // unchanged pieces after the last change (or before a first)
    bool hunkOpen_ = false;
    std::size_t hunkOld_ = 0, hunkNew_ = 0, hunkOldCount_ = 0, hunkNewCount_ = 0;
    Spool hunk_;
    Spool diff_;
};

} // namespace optswitch::cli
