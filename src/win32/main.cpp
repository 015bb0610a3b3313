// SPDX-License-Identifier: MIT
#include "core/config_location.h"
#include "core/program_arguments.h"
#include "win32/main_window.h"
#include "window/window_arguments.h"

#include <commctrl.h>

#include <iostream>

using namespace optswitch;

// The program: the one window, shown once its start-up sequence succeeded; status 1 when it failed,
// 2 for a usage error. config.ini is looked for where the other programs look (config_location.h).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The arguments from the wide command line, as UTF-8: a --dir outside the ANSI code page works.
    ProgramArguments words(0, nullptr);
    WindowArguments arguments;
    if (const auto status = ReadWindowArguments(words.Count(), words.Values(), false, arguments))
        return *status;

    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES}; // the tab classes hold the tips
    InitCommonControlsEx(&controls);

    const ConfigLocation location = LocateConfig(DefaultConfigSearch(arguments.dir));
    if (const std::string notFound = NotFoundText(location); !notFound.empty())
        std::cerr << "optswitch: " << notFound << std::endl;
    MainWindow window;
    if (!window.Start(location.folder, FirstRunHelp(DefaultConfigSearch(arguments.dir), location)))
        return 1;
    window.Show(show);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager gives the window Tab and the arrow keys between its controls.
        if (!window.Handle() || !IsDialogMessageW(window.Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        window.KeepFocusInView();
    }
    return static_cast<int>(message.wParam);
}
