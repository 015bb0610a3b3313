#include "platform/paths.h"
#include "uMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TfMain fMain(optswitch::ProgramFolder());
    if (fMain.StartupFailed())
        return 1;
    fMain.show();
    return application.exec();
}
