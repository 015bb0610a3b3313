// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace optswitch::cli {

// What optswitch-cli writes to standard output or standard error, through stdio: no iostream,
// whose start-up (the locale and its eight streams) costs more than a small command's own work.
//
// On a Windows console the UTF-8 text is shown as it is meant (written in UTF-16, whatever the
// console's code page); a file or a pipe takes the bytes exactly ("\n" not turned into CR LF), as
// on every other system.
//
// Text for people (list and show without --json) can be switched to what Windows' own tools write
// into a file or a pipe: the code page that RedirectedOutputCodePage gives, every line ending in
// CR LF, so that "for /f" in cmd and "list > list.txt" read it right. A line holding a character
// that the code page cannot hold is said so on standard error, with its text, and the line is
// still written, with the code page's stand-in for that character. Machine output (JSON, diffs)
// never goes that way: it stays UTF-8 and its bytes exact.
class TextOutput {
public:
    explicit TextOutput(std::FILE* file);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    TextOutput& operator<<(std::string_view text)
    {
        Put(text);
        return *this;
    }
    TextOutput& operator<<(const char* text) { return *this << std::string_view(text); }
    TextOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
    TextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }

    // Hands what is held back to the system; false once any write failed (errno tells why).
    bool Flush();
    bool Good() const { return !failed_; }

    // Text for people from here on, in the code page a script on Windows reads it in (nothing
    // changes where the text goes out as it is: a console, or another system)...
    void BeginTextForPeople();
    // ... up to here; false when a line could not be written in the code page.
    bool EndTextForPeople();

private:
    void Put(std::string_view text);
    void PutBytes(std::string_view bytes);
    void WriteCodePageLine(bool withBreak);
    void WriteConsolePending(bool all);
    void WriteBuffered();
    static constexpr std::size_t BufferedBytes = std::size_t {64} * 1024;

    std::FILE* file_;
    bool console_ = false;
    bool gather_ = false;
    bool failed_ = false;
    std::string buffered_; // a file or a pipe: what is not yet handed to the C library
    std::string pending_;  // console: UTF-8 waiting for its line's end
    unsigned codePage_ = 0;
    std::string line_; // code page: the line being written
    bool codePageFailed_ = false;
};

// Standard output and standard error, made ready on first use.
TextOutput& Out();
TextOutput& Err();

} // namespace optswitch::cli
