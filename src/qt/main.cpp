#include "platform/file_system.h"
#include "platform/paths.h"
#include "uMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    optswitch::files::KeepRunningPastFileSizeLimit(); // a write past the limit fails instead of ending us
    QApplication application(argc, argv);
    TfMain fMain(optswitch::ProgramFolder());
    if (fMain.StartupFailed())
        return 1;
    fMain.show();
    return application.exec();
}
