// SPDX-License-Identifier: MIT
// The baselines for the window's start-up: a bare Qt window of the same size and title as
// optswitch's, linked to Qt alone, which stays open until it is ended; with the argument "label",
// the same window with one line of text, which is what any window that shows text pays for
// (the fonts found and loaded, the glyphs drawn) before its own controls.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(553, 289);
    window.move(198, 199);
    window.setWindowTitle("Config");
    if (argc > 1 && std::strcmp(argv[1], "label") == 0) {
        auto* label = new QLabel("Profile", &window);
        label->move(8, 8);
    }
    window.show();
    return application.exec();
}
