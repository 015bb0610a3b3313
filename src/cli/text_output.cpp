// SPDX-License-Identifier: MIT
#include "cli/text_output.h"

#include "core/console_text.h"

namespace optswitch::cli {

TextOutput::TextOutput(std::FILE* file)
    : file_(file)
    , console_(PrepareStandardStream(file))
    // Standard output into a file or a pipe gathers its many small pieces (a table of ten thousand
    // profiles is a million of them) and hands them on in large ones; on a terminal, and on
    // standard error, text goes out as it comes, in order with the messages.
    , gather_(file == stdout && !console_ && !IsTerminal(file))
{
}

TextOutput::~TextOutput()
{
    if (console_)
        WriteConsolePending(true);
    else
        WriteBuffered();
}

void TextOutput::Put(std::string_view text)
{
    if (codePage_ == 0) {
        PutBytes(text);
        return;
    }
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        line_.append(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        WriteCodePageLine(true);
        start = end + 1;
    }
}

void TextOutput::PutBytes(std::string_view bytes)
{
    if (!console_) {
        buffered_.append(bytes);
        if (!gather_ || buffered_.size() >= BufferedBytes)
            WriteBuffered();
        return;
    }
    pending_.append(bytes);
    if (bytes.find('\n') != std::string_view::npos || pending_.size() >= 4096)
        WriteConsolePending(false);
}

void TextOutput::WriteConsolePending(bool all)
{
    // A character cut off at the end waits for its other bytes, unless nothing more is coming.
    std::size_t complete = pending_.size();
    for (std::size_t back = 1; !all && back <= 3 && back <= pending_.size(); ++back) {
        const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3
            : byte >= 0xC0                                         ? 2
                                                                   : 1;
        if (length > back)
            complete = pending_.size() - back;
        break;
    }
    if (complete > 0 && !WriteConsoleText(file_, std::string_view(pending_).substr(0, complete)))
        failed_ = true;
    pending_.erase(0, complete);
}

void TextOutput::WriteBuffered()
{
    if (!buffered_.empty() && std::fwrite(buffered_.data(), 1, buffered_.size(), file_) != buffered_.size())
        failed_ = true;
    buffered_.clear();
}

bool TextOutput::Flush()
{
    if (console_)
        WriteConsolePending(true);
    else if (WriteBuffered(), std::fflush(file_) != 0 || std::ferror(file_))
        failed_ = true;
    return !failed_;
}

void TextOutput::BeginTextForPeople()
{
    codePage_ = RedirectedOutputCodePage();
    codePageFailed_ = false;
}

bool TextOutput::EndTextForPeople()
{
    if (codePage_ != 0 && !line_.empty())
        WriteCodePageLine(false);
    codePage_ = 0;
    return !codePageFailed_;
}

void TextOutput::WriteCodePageLine(bool withBreak)
{
    std::string bytes;
    if (!EncodeInCodePage(line_, codePage_, bytes)) {
        codePageFailed_ = true;
        Err() << "optswitch-cli: Cannot write \"" << line_ << "\" in code page " << std::to_string(codePage_) << "; --json gives every name\n";
    }
    if (withBreak)
        bytes += "\r\n";
    PutBytes(bytes);
    line_.clear();
}

TextOutput& Out()
{
    static TextOutput out(stdout);
    return out;
}

TextOutput& Err()
{
    static TextOutput err(stderr);
    return err;
}

} // namespace optswitch::cli
