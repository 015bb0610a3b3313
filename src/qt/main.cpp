// SPDX-License-Identifier: MIT
#include "core/config_location.h"
#include "core/paths.h"
#include "qt/main_window.h"
#include "window/window_arguments.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

using namespace optswitch;

namespace {

QtMessageHandler qtHandler = nullptr;

// While the application object starts: a platform that cannot be opened (no display, or one that
// no server answers) is fatal to Qt, which then aborts. The program says why and ends with status 1.
void StartingMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::cerr << "optswitch: cannot open the window: no display to show it on (DISPLAY is "
              << (display && *display ? "\"" + std::string(display) + "\", which cannot be reached" : std::string("not set"))
              << ", WAYLAND_DISPLAY is " << (wayland && *wayland ? "\"" + std::string(wayland) + "\"" : std::string("not set"))
              << "); start it in a desktop session." << std::endl;
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    optswitch::files::KeepRunningPastFileSizeLimit(); // a write past the limit fails instead of ending us
    // Read before the application object exists, so that --help and a usage error need no display;
    // options meant for Qt itself (-platform, -display ...) pass through to it.
    WindowArguments arguments;
    if (const auto status = ReadWindowArguments(argc, argv, true, arguments))
        return *status;

    qtHandler = qInstallMessageHandler(StartingMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    // Qt has taken its own options out of argv; whatever else is left is not ours either.
    try {
        ParseWindowArguments(argc, argv, false);
    } catch (const WindowUsageError& error) {
        std::cerr << "optswitch: " << error.what() << "\n"
                  << WindowUsage;
        return 2;
    }

    const ConfigSearch search = DefaultConfigSearch(arguments.dir);
    const ConfigLocation location = LocateConfig(search);
    if (const std::string notFound = NotFoundText(location); !notFound.empty())
        std::cerr << "optswitch: " << notFound << std::endl;
    MainWindow window(location.folder, FirstRunHelp(search, location));
    if (window.StartupFailed())
        return 1;
    window.show();
    return application.exec();
}
