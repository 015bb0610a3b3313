// SPDX-License-Identifier: MIT
// The baselines for the window's start-up: a bare Qt window of the same size, place, title, window
// flags and font as optswitch's, linked to Qt alone, which stays open until it is ended; with the
// argument "label", the same window with one line of text, which is what any window that shows
// text in that font pays for (the font asked for, found and loaded, the glyphs drawn) before its
// own controls.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // optswitch's font: its form's family, at the pixel size of its design.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif")});
    font.setPixelSize(11);
    window.setFont(font);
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
