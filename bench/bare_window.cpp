// SPDX-License-Identifier: MIT
// The baseline for the window's start-up: a bare Qt window of the same size and title as
// optswitch's, linked to Qt alone, which stays open until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(553, 289);
    window.move(198, 199);
    window.setWindowTitle("Config");
    window.show();
    return application.exec();
}
