// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>

namespace optswitch::cli {

// Text for people (list and show without --json) written to a file or a pipe as Windows' own tools
// write it: in the code page that RedirectedOutputCodePage gives, every line ending in CR LF, so
// that "for /f" in cmd and "list > list.txt" read it right. A line holding a character that the
// code page cannot hold is said so on standard error, with its text, and Failed() turns true; the
// line is still written, with the code page's stand-in for that character. Machine output (JSON,
// diffs) never goes through it: it stays UTF-8 and its bytes exact.
class CodePageOutput {
public:
    // Takes over `stream` until destroyed; does nothing where the text goes out as it is (a
    // console, or a system other than Windows).
    explicit CodePageOutput(std::ostream& stream);
    ~CodePageOutput();
    CodePageOutput(const CodePageOutput&) = delete;
    CodePageOutput& operator=(const CodePageOutput&) = delete;

    bool Failed() const;

private:
    class LineBuffer;
    std::ostream& stream_;
    std::streambuf* original_ = nullptr;
    std::unique_ptr<LineBuffer> buffer_;
};

} // namespace optswitch::cli
