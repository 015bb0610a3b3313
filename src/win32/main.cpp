#include "core/config_location.h"
#include "core/system/paths.h"
#include "win32/uMain.h"

#include <commctrl.h>

// The program: the one window, shown once its start-up sequence succeeded; status 1 when it failed.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    TfMain fMain;
    // config.ini is read from the program's folder; the start-up message names it when it is not there.
    const optswitch::ConfigSearch search {std::nullopt, optswitch::ProgramFolder(), {}};
    const optswitch::ConfigLocation location = optswitch::LocateConfig(search);
    if (!fMain.FormCreate(location.folder, optswitch::FirstRunHelp(search, location)))
        return 1;
    fMain.Show(show);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager gives the window Tab and the arrow keys between its controls.
        if (fMain.Handle() && IsDialogMessageW(fMain.Handle(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
