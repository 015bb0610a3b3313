// SPDX-License-Identifier: MIT
#include "core/program_arguments.h"

#ifdef _WIN32
#include "core/wide_text.h"

#include <windows.h>
#include <shellapi.h>
#endif

namespace optswitch {

ProgramArguments::ProgramArguments(int argc, char* argv[])
{
#ifdef _WIN32
    int count = 0;
    // On Windows the arguments are taken from the wide command line and turned into UTF-8, and
    // argv is used only when that fails.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i)
            texts_.push_back(Utf8Text(wide[i]));
        LocalFree(wide);
    }
#endif
    if (texts_.empty())
        texts_.assign(argv, argv + argc);
    // values_ points into the strings held by texts_ and ends in a null pointer, as argv does.
    for (auto& text : texts_)
        values_.push_back(text.data());
    values_.push_back(nullptr);
}

} // namespace optswitch
