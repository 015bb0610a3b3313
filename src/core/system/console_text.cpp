// SPDX-License-Identifier: MIT
#include "core/system/console_text.h"

#ifdef _WIN32
#include "core/system/wide_text.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <streambuf>
#include <string>
#include <windows.h>
#endif

namespace optswitch {

#ifdef _WIN32

namespace {

// A stream buffer that hands whole UTF-8 characters to the console as UTF-16.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console)
        : console_(console)
    {
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (c == '\n' || pending_.size() >= 4096)
            WritePending();
        return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        pending_.append(data, static_cast<std::size_t>(count));
        if (pending_.find('\n') != std::string::npos || pending_.size() >= 4096)
            WritePending();
        return count;
    }
    int sync() override
    {
        WritePending();
        return 0;
    }

private:
    void WritePending()
    {
        // A character cut off at the end waits for its other bytes.
        std::size_t complete = pending_.size();
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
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
        const std::wstring text = WideText(std::string_view(pending_).substr(0, complete));
        DWORD written = 0;
        for (std::size_t at = 0; at < text.size(); at += written) {
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
            if (!WriteConsoleW(console_, text.data() + at, piece, &written, nullptr) || written == 0)
                break;
        }
        pending_.erase(0, complete);
    }

    HANDLE console_;
    std::string pending_;
};

void UseConsole(std::ostream& stream, DWORD which, std::FILE* file)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
        // A file or a pipe takes the bytes as they are, "\n" not turned into CR LF: a diff
        // written there applies to the file's exact bytes, as on every other system.
        stream.flush();
        std::fflush(file);
        _setmode(_fileno(file), _O_BINARY);
        return;
    }
    stream.flush();
    stream.rdbuf(new ConsoleBuffer(handle)); // lives as long as the program, to flush at its end
}

} // namespace

void ShowUtf8OnConsole()
{
    UseConsole(std::cout, STD_OUTPUT_HANDLE, stdout);
    UseConsole(std::cerr, STD_ERROR_HANDLE, stderr);
}

unsigned RedirectedOutputCodePage()
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode))
        return 0;
    // Without a console the system's code page 0 is the ANSI one, and so programs read it then.
    const UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetACP();
}

bool EncodeInCodePage(std::string_view text, unsigned codePage, std::string& bytes)
{
    if (codePage == CP_UTF8) {
        bytes.assign(text);
        return true;
    }
    const std::wstring wide = WideText(text);
    bytes.clear();
    if (wide.empty())
        return true;
    const int size = static_cast<int>(wide.size());
    BOOL usedStandIn = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedStandIn);
    if (length <= 0)
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length, nullptr, &usedStandIn);
    return !usedStandIn;
}

#else

void ShowUtf8OnConsole()
{
}

unsigned RedirectedOutputCodePage()
{
    return 0;
}

bool EncodeInCodePage(std::string_view text, unsigned, std::string& bytes)
{
    bytes.assign(text);
    return true;
}

#endif

} // namespace optswitch
