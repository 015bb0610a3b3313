// SPDX-License-Identifier: MIT
#pragma once

// The pieces a save of a profile file is made of, shared by the set and by the save of states:
// only the lines of the keys the save changes are rewritten, and of those only the lines that do
// not already read as the wanted state; every other byte goes out as it came in.

#include "core/fields.h"
#include "core/key_index.h"
#include "core/lines/line_reader.h"
#include "core/option_table.h"
#include "core/save/file_replacement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// What a save wants of each distinct option key.
enum class Wanted : char { Kept,
    Off,
    On };

// The line a save writes for an option line of key number `key`: empty when the line stays as it
// is (its key is kept, or it already reads as the wanted state), else the byte-order mark the line
// starts with, its key, and "=\"1\"" or "=\"0\"". The line's break is not part of it.
inline std::string RewrittenLine(std::string_view line, int key, const std::vector<Wanted>& wanted)
{
    if (key < 0 || wanted[static_cast<std::size_t>(key)] == Wanted::Kept)
        return {};
    const bool on = wanted[static_cast<std::size_t>(key)] == Wanted::On;
    if (ValueIsOn(line) == on)
        return {};
    const std::string_view mark = ByteOrderMarkOf(line);
    const std::string_view name = KeyOf(line);
    std::string rewritten;
    rewritten.reserve(mark.size() + name.size() + 4);
    rewritten.append(mark).append(name).append(on ? "=\"1\"" : "=\"0\"");
    return rewritten;
}

// What the first bytes of a long line (no break among them, the line goes on past them) tell of
// it: the number of its option key, -1 when it has none, or UndecidedKey when only more of the
// line could tell (blanks that run on, a key with no "=" yet, a value whose double quote is still
// to come); for an option key, whether its value reads on. Every answer but UndecidedKey is what
// the whole line gives.
constexpr int UndecidedKey = -2;
struct LineStart {
    int key = UndecidedKey;
    bool on = false;
};
inline LineStart ReadLineStart(std::string_view start, const KeyIndex& keys)
{
    const std::size_t equals = start.find('=');
    if (equals == std::string_view::npos) {
        // The key runs past these bytes: too long for an option key once its non-blank part is.
        std::string_view rest = start.substr(ByteOrderMarkOf(start).size());
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
        std::size_t first = 0, last = rest.size();
        while (first < last && blank(rest[first]))
            ++first;
        while (last > first && blank(rest[last - 1]))
            --last;
        return {last - first > keys.LongestKey() ? -1 : UndecidedKey, false};
    }
    const int key = keys.FindKeyOf(start.substr(0, equals + 1));
    if (key < 0)
        return {-1, false};
    const std::size_t quote = start.find('"');
    if (quote == std::string_view::npos || quote + 2 >= start.size())
        return {UndecidedKey, false};
    return {key, start[quote + 1] == '1' && start[quote + 2] == '"'};
}

// Notes which option keys have a line, as a pass meets them.
struct LineFinder {
    const KeyIndex& keys;
    std::vector<char> hasLine = std::vector<char>(keys.KeyCount(), 0);
    int operator()(std::string_view line)
    {
        const int key = keys.FindKeyOf(line);
        Note(key);
        return key;
    }
    void Note(int key)
    {
        if (key >= 0)
            hasLine[static_cast<std::size_t>(key)] = 1;
    }
};

// Whether a save may pass a long line on as it is, from its first bytes: a line that cannot hold
// an option key, or whose key the save keeps, or that already reads as wanted. A line the save
// rewrites, or one its first bytes do not settle, is gathered whole.
inline bool KeepsLongLine(std::string_view start, const KeyIndex& keys, const std::vector<Wanted>& wanted, LineFinder& finder)
{
    const LineStart facts = ReadLineStart(start, keys);
    if (facts.key == UndecidedKey)
        return false;
    if (facts.key < 0)
        return true;
    finder.Note(facts.key);
    const Wanted want = wanted[static_cast<std::size_t>(facts.key)];
    return want == Wanted::Kept || (want == Wanted::On) == facts.on;
}

// For each distinct option key, the state a save of `states` wants: a key shared by several slots
// takes the state of the last of them.
inline std::vector<Wanted> WantedFromStates(const KeyIndex& keys, const OptionStates& states)
{
    std::vector<Wanted> wanted(keys.KeyCount(), Wanted::Kept);
    for (std::size_t key = 0; key < wanted.size(); ++key)
        wanted[key] = states.IsOn(keys.Slots(static_cast<int>(key)).back()) ? Wanted::On : Wanted::Off;
    return wanted;
}

// Writes the new content of a file in one pass over the old, starting the new file only at the
// first line that changes: a save that changes nothing makes no file at all. The bytes passed
// before that line are copied from the file then (through the same open file, so from the same
// bytes that were read). Kept bytes that lie side by side in the reader's buffer go out as one
// piece, with no copy.
template <class StartOutput>
class ChangedLineWriter {
public:
    ChangedLineWriter(LineReader& reader, StartOutput startOutput)
        : reader_(reader)
        , startOutput_(std::move(startOutput))
    {
    }

    bool Changed() const { return out_ != nullptr; }

    // Bytes kept as they are that lie in the reader's buffer until the next Flush.
    void Keep(std::string_view bytes)
    {
        if (!out_) {
            passed_ += bytes.size();
            return;
        }
        if (bytes.data() != runEnd_) {
            Flush();
            runStart_ = bytes.data();
        }
        runEnd_ = bytes.data() + bytes.size();
    }
    // Bytes kept as they are that the reader holds apart (a line that began in an earlier buffer).
    void KeepNow(std::string_view bytes)
    {
        if (!out_) {
            passed_ += bytes.size();
            return;
        }
        Flush();
        out_->Write(bytes);
    }
    // A line and its break: kept, or rewritten with the break it has.
    void Line(std::string_view line, std::string_view raw, std::string_view lineBreak, int key, const std::vector<Wanted>& wanted)
    {
        const std::string rewritten = RewrittenLine(line, key, wanted);
        if (rewritten.empty()) {
            if (!raw.empty()) {
                Keep(raw);
            } else {
                KeepNow(line);
                Keep(lineBreak);
            }
            return;
        }
        if (!out_) {
            out_ = &startOutput_();
            reader_.CopyStart(passed_, [this](std::string_view bytes) { out_->Write(bytes); });
        }
        Flush();
        out_->Write(rewritten);
        out_->Write(lineBreak);
    }
    // The end of a buffer: views into it are used for the last time.
    void Flush()
    {
        if (runStart_ != runEnd_)
            out_->Write(std::string_view(runStart_, static_cast<std::size_t>(runEnd_ - runStart_)));
        runStart_ = runEnd_ = nullptr;
    }

    // Passes over the whole file: lines that cannot hold a key go as blocks, and so do long lines
    // that the save keeps, in pieces, so that memory does not grow with a line's length.
    void Run(const KeyIndex& keys, LineFinder& finder, const std::vector<Wanted>& wanted)
    {
        reader_.ForEachLineOrBlock(
            keys.LineStarts(),
            [&](std::string_view line, std::string_view raw, std::string_view lineBreak) {
                Line(line, raw, lineBreak, finder(line), wanted);
            },
            [&](std::string_view block) { Keep(block); }, [&] { Flush(); },
            [&](std::string_view start) { return KeepsLongLine(start, keys, wanted, finder); });
        Flush();
    }

private:
    LineReader& reader_;
    StartOutput startOutput_;
    FileReplacement* out_ = nullptr;
    std::uint64_t passed_ = 0; // bytes kept before the first change
    const char* runStart_ = nullptr;
    const char* runEnd_ = nullptr;
};

} // namespace optswitch
