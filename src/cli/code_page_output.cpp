// SPDX-License-Identifier: MIT
#include "cli/code_page_output.h"

#include "core/system/console_text.h"

#include <iostream>
#include <string>

namespace optswitch::cli {

// Gathers the characters of each line, and on '\n' writes the line to target_ encoded in codePage_
// and ended with "\r\n"; a line never gets a bare LF.
class CodePageOutput::LineBuffer : public std::streambuf {
public:
    LineBuffer(std::streambuf* target, unsigned codePage)
        : target_(target)
        , codePage_(codePage)
    {
    }
    // A last line without '\n' is still written, with no break added.
    ~LineBuffer() override { WriteLine(false); }

    bool Failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override
    {
        // An EOF passed in is not a failure, so the stream stays good.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (traits_type::to_char_type(c) == '\n')
            WriteLine(true);
        else
            line_ += traits_type::to_char_type(c);
        return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        // Every byte goes through overflow, so a break inside a bulk write still ends a line.
        for (std::streamsize i = 0; i < count; ++i)
            overflow(traits_type::to_int_type(data[i]));
        return count;
    }
    int sync() override { return target_->pubsync(); }

private:
    void WriteLine(bool withBreak)
    {
        if (line_.empty() && !withBreak)
            return;
        std::string bytes;
        // A line the code page cannot hold marks the output failed but is still written, with its
        // break.
        if (!EncodeInCodePage(line_, codePage_, bytes)) {
            failed_ = true;
            std::cerr << "Cannot write \"" << line_ << "\" in code page " << codePage_ << "; --json gives every name\n";
        }
        if (withBreak)
            bytes += "\r\n";
        target_->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        line_.clear();
    }

    std::streambuf* target_;
    unsigned codePage_;
    std::string line_;
    bool failed_ = false;
};

CodePageOutput::CodePageOutput(std::ostream& stream)
    : stream_(stream)
{
    const unsigned codePage = RedirectedOutputCodePage();
    // A code page of 0 leaves the stream's own buffer in place.
    if (codePage == 0)
        return;
    stream_.flush();
    original_ = stream_.rdbuf();
    buffer_ = std::make_unique<LineBuffer>(original_, codePage);
    stream_.rdbuf(buffer_.get());
}

CodePageOutput::~CodePageOutput()
{
    if (!buffer_)
        return;
    // The buffer is put back before LineBuffer dies, so its unfinished line reaches the original
    // buffer; the second flush sends that out.
    stream_.flush();
    stream_.rdbuf(original_);
    buffer_.reset();
    stream_.flush();
}

bool CodePageOutput::Failed() const
{
    return buffer_ && buffer_->Failed();
}

} // namespace optswitch::cli
