// SPDX-License-Identifier: MIT
#include "core/console_text.h"

#ifdef _WIN32
#include "core/wide_text.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <cstdio>

#include <unistd.h>
#endif

namespace optswitch {

#ifdef _WIN32

namespace {

HANDLE HandleOf(std::FILE* file)
{
    return GetStdHandle(file == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

} // namespace

bool PrepareStandardStream(std::FILE* file)
{
    const HANDLE handle = HandleOf(file);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode))
        return true;
    // A file or a pipe takes the bytes as they are, "\n" not turned into CR LF: a diff written
    // there applies to the file's exact bytes, as on every other system.
    std::fflush(file);
    _setmode(_fileno(file), _O_BINARY);
    return false;
}

bool IsTerminal(std::FILE*)
{
    return false; // a console is written by WriteConsoleText; anything else is a file or a pipe
}

bool WriteConsoleText(std::FILE* file, std::string_view text)
{
    const std::wstring wide = WideText(text);
    DWORD written = 0;
    for (std::size_t at = 0; at < wide.size(); at += written) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
        if (!WriteConsoleW(HandleOf(file), wide.data() + at, piece, &written, nullptr) || written == 0)
            return false;
    }
    return true;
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

bool PrepareStandardStream(std::FILE*)
{
    return false;
}

bool IsTerminal(std::FILE* file)
{
    return ::isatty(::fileno(file)) != 0;
}

bool WriteConsoleText(std::FILE* file, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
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
