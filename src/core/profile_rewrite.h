// SPDX-License-Identifier: MIT
#pragma once

// The pieces a rewrite of a profile file is made of, shared by the save and by the one-pass set.

#include "core/fields.h"
#include "core/key_index.h"
#include "core/save/file_replacement.h"
#include "core/line_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace optswitch {

// Writes one line of a profile file as a save leaves it.
// `raw` is the line with its break as read, when the reader has it in one piece: a line that
// keeps its bytes and already ends in CR LF is copied as it stands.
// `isOn(key, line)` tells the state written for an option line whose key has number `key`.
template <class IsOn, class Sink>
void RewriteLine(std::string_view line, std::string_view raw, const KeyIndex& keys, IsOn&& isOn, Sink& sink)
{
    const int found = keys.FindKeyOf(line);
    if (found < 0) {
        if (raw.size() == line.size() + 2 && raw.back() == '\n')
            sink.Write(raw);
        else
            sink.WriteLine(line);
        return;
    }
    const std::string_view key = KeyOf(line);
    const std::string_view mark = ByteOrderMarkOf(line);
    std::string rewritten;
    rewritten.reserve(mark.size() + key.size() + 4);
    rewritten.append(mark);
    rewritten.append(key);
    rewritten.append(isOn(found, line) ? "=\"1\"" : "=\"0\"");
    sink.WriteLine(rewritten);
}

// Passes runs of unchanged lines from the read buffer straight to the file: consecutive lines that
// keep their bytes are written as one piece, with no copy.
class RunWriter {
public:
    explicit RunWriter(FileReplacement& out)
        : out_(out)
    {
    }
    void Write(std::string_view raw)
    {
        if (raw.data() != runEnd_) {
            Flush();
            runStart_ = raw.data();
        }
        runEnd_ = raw.data() + raw.size();
    }
    void WriteLine(std::string_view line)
    {
        if (runStart_ != nullptr && line.data() == runEnd_) {
            // The line's bytes follow the run in the buffer (a line whose break is not CR LF):
            // they go out with it, and only the break is written apart.
            runEnd_ += line.size();
            Flush();
        } else {
            Flush();
            out_.Write(line);
        }
        out_.Write("\r\n");
    }
    void Flush()
    {
        if (runStart_ != runEnd_)
            out_.Write(std::string_view(runStart_, static_cast<std::size_t>(runEnd_ - runStart_)));
        runStart_ = runEnd_ = nullptr;
    }

private:
    FileReplacement& out_;
    const char* runStart_ = nullptr;
    const char* runEnd_ = nullptr;
};

// Collects the lines a save would write, in memory: for a dry run, and for folders that cannot take
// a temporary file.
struct LineCollector {
    LineList lines;
    void WriteLine(std::string_view line) { lines.emplace_back(line); }
    void Write(std::string_view lineWithCrLf) { lines.emplace_back(lineWithCrLf.substr(0, lineWithCrLf.size() - 2)); }
};

// For each distinct option key, whether a save writes it on: a key shared by several slots takes
// the state of the last of them.
inline std::vector<char> KeyStates(const KeyIndex& keys, const OptionStates& states)
{
    std::vector<char> keyIsOn(keys.KeyCount(), 0);
    for (std::size_t key = 0; key < keyIsOn.size(); ++key)
        keyIsOn[key] = states.IsOn(keys.Slots(static_cast<int>(key)).back()) ? 1 : 0;
    return keyIsOn;
}

// The state of each option line from a state per distinct key.
inline auto KeyStateFrom(const std::vector<char>& keyIsOn)
{
    return [&keyIsOn](int key, std::string_view) { return keyIsOn[key] != 0; };
}

} // namespace optswitch
