// SPDX-License-Identifier: MIT
#include "core/config_location.h"
#include "core/paths.h"
#include "qt/main_window.h"
#include "window/window_arguments.h"

#include <QApplication>

#include <iostream>

using namespace optswitch;

int main(int argc, char* argv[])
{
    optswitch::files::KeepRunningPastFileSizeLimit(); // a write past the limit fails instead of ending us
    // Read before the application object exists, so that --help and a usage error need no display;
    // options meant for Qt itself (-platform, -display ...) pass through to it.
    WindowArguments arguments;
    if (const auto status = ReadWindowArguments(argc, argv, true, arguments))
        return *status;

    QApplication application(argc, argv);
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
