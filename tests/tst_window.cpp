// SPDX-License-Identifier: MIT
#include "program_folder.h"
#include "qt/error_display.h"
#include "qt/main_window.h"
#include "window/visible_character.h"
#include "window/window_design.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace optswitch;
using namespace testfiles;

namespace {

struct Shown {
    QString caption;
    QString text;
};

// A question box as the user saw it.
struct Asked {
    QString caption;
    QString text;
    Qt::TextFormat format;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

private:
    std::vector<Shown> shown_;
    std::vector<Asked> asked_;

    QTimer* answering_ = nullptr;

    // Answers the next question box once it is shown: clicks `button`, or presses Esc for
    // QMessageBox::Escape; any box after it is cancelled, so that a question too many fails the
    // test instead of hanging it. What each showed goes to asked_.
    void AnswerQuestion(int button)
    {
        delete answering_;
        answering_ = new QTimer(this);
        answering_->setInterval(10);
        connect(answering_, &QTimer::timeout, this, [this, button, answered = 0]() mutable {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const bool first = answered++ == 0;
            asked_.push_back({box->windowTitle(), box->text(), box->textFormat(), box->icon(), box->standardButtons()});
            if (first && button == QMessageBox::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(first ? static_cast<QMessageBox::StandardButton>(button) : QMessageBox::Cancel)->click();
        });
        answering_->start();
    }

    static QComboBox* ProfileBox(MainWindow& w) { return w.findChild<QComboBox*>(design::object_name::ProfileBox); }
    static QListWidget* LogList(MainWindow& w) { return w.findChild<QListWidget*>(design::object_name::LogList); }
    static QPushButton* SaveButton(MainWindow& w) { return w.findChild<QPushButton*>(design::object_name::SaveButton); }
    static QScrollArea* OptionPanel(MainWindow& w) { return w.findChild<QScrollArea*>(design::object_name::OptionPanel); }

    // The rows' states as one character each: '1' Be, '0' Ki, '-' neither.
    static QString States(MainWindow& w)
    {
        QString text;
        for (int i = 0; i < w.Config().Options.OptionCount; ++i)
            text += w.OnButton(i)->isChecked() ? '1' : w.OffButton(i)->isChecked() ? '0'
                                                                                   : '-';
        return text;
    }

    // Shows the window and waits until it is on the screen.
    static bool ShownOnScreen(MainWindow& w)
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }

    static void Click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
    }

    // Which rows can be used: '1' enabled, '0' disabled (greyed, as accessibility clients see it).
    static QString Enabled(MainWindow& w)
    {
        QString text;
        for (int i = 0; i < w.Config().Options.OptionCount; ++i) {
            const bool enabled = w.OnButton(i)->isEnabled() && w.OffButton(i)->isEnabled();
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w.OnButton(i));
            if (button->state().disabled == enabled)
                return "accessibility disagrees at row " + QString::number(i);
            text += enabled ? '1' : '0';
        }
        return text;
    }

    // Picks an entry from the box's open list with the mouse, as a user does.
    static void Pick(MainWindow& w, int entry)
    {
        QComboBox* box = ProfileBox(w);
        QCoreApplication::processEvents(); // a user's pick comes after the event loop turned
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QRect item = list->visualRect(box->model()->index(entry, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!list->isVisible());
    }

private slots:
    void init()
    {
        shown_.clear();
        asked_.clear();
        SetErrorBoxRecorder([this](const QString& caption, const QString& text) { shown_.push_back({caption, text}); });
    }

    void cleanup()
    {
        delete answering_;
        answering_ = nullptr;
        qunsetenv("LC_ALL");
    }

    void designOfTheWindow()
    {
        ProgramFolder folder;
        folder.Make({{"A", ""}});
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(w.windowTitle(), QString("Config"));
        QCOMPARE(w.size(), QSize(553, 289));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w.pos(), QPoint(198, 199));
        QCOMPARE(w.font().pixelSize(), 11);
        QCOMPARE(ProfileBox(w)->geometry(), QRect(8, 8, 433, 21));
        QVERIFY(ProfileBox(w)->isEditable());
        QCOMPARE(SaveButton(w)->geometry(), QRect(448, 8, 97, 21));
        QCOMPARE(SaveButton(w)->text(), QString::fromUtf8("Ment\xc3\xa9s"));
        QCOMPARE(OptionPanel(w)->geometry(), QRect(8, 40, 537, 177));
        auto* group = w.findChild<QGroupBox*>(design::object_name::LogFrame);
        QCOMPARE(group->geometry(), QRect(8, 224, 537, 57));
        QCOMPARE(group->title(), QString("LOG"));
        QCOMPARE(LogList(w)->parentWidget(), group);
        QCOMPARE(LogList(w)->geometry(), QRect(8, 16, 521, 33));
        QCOMPARE(ProfileBox(w)->accessibleName(), QString("Profile"));
        // A screen reader reads what the box is for as its name, and the entry it shows as its value.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(ProfileBox(w));
        QCOMPARE(box->role(), QAccessible::ComboBox);
        QCOMPARE(box->text(QAccessible::Name), QString("Profile"));
        QCOMPARE(box->text(QAccessible::Value), QString("A"));
        QCOMPARE(box->child(0)->role(), QAccessible::List);
        QCOMPARE(QAccessible::queryAccessibleInterface(ProfileBox(w)->lineEdit())->text(QAccessible::Name), QString("Profile"));
    }

    // The keyboard starts in the profile box; Tab goes through the rows' buttons, "Mentés" and the
    // log, and every stop is a named control (the panel itself is none).
    void keyboardOrder()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QApplication::setActiveWindow(&w);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ProfileBox(w)));
        QCOMPARE(OptionPanel(w)->focusPolicy(), Qt::NoFocus);

        const QList<QWidget*> controls {ProfileBox(w), w.OnButton(0), w.OffButton(0), w.OnButton(1), w.OffButton(1),
            w.OnButton(2), w.OffButton(2), SaveButton(w), LogList(w)};
        QList<QWidget*> order;
        for (QWidget* next = ProfileBox(w); order.size() < controls.size(); next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus && next != ProfileBox(w)->lineEdit())
                order.append(next);
        QCOMPARE(order, controls);
        // Tab from the box reaches a row (the disabled Music row is passed over), then the button.
        QStringList reached;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            reached << (focus == SaveButton(w) ? "saveButton" : focus == LogList(w) ? "logList"
                    : focus->parentWidget()->objectName().isEmpty()                 ? qobject_cast<QGroupBox*>(focus->parentWidget())->title()
                                                                                    : focus->objectName());
        }
        QCOMPARE(reached.last(), QString("logList"));
        QVERIFY2(reached.contains("saveButton"), qPrintable(reached.join(", ")));
        QVERIFY2(reached.first().endsWith("(AutoSave)"), qPrintable(reached.join(", ")));
    }

    // Tab and Shift+Tab enter a row at its checked button, as a radio group is entered, whichever
    // of the two that is; a row whose state the keyboard changed is entered at the new one.
    void tabEntersARowAtItsCheckedButton()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"0\"\r\nSound=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QApplication::setActiveWindow(&w);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ProfileBox(w)));
        const auto key = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget();
        };
        QCOMPARE(key(Qt::Key_Tab), static_cast<QWidget*>(w.OffButton(0)));
        QCOMPARE(key(Qt::Key_Tab), static_cast<QWidget*>(w.OnButton(1)));
        QCOMPARE(key(Qt::Key_Tab), static_cast<QWidget*>(SaveButton(w)));
        QCOMPARE(key(Qt::Key_Backtab), static_cast<QWidget*>(w.OnButton(1)));
        QCOMPARE(key(Qt::Key_Backtab), static_cast<QWidget*>(w.OffButton(0)));
        QCOMPARE(key(Qt::Key_Left), static_cast<QWidget*>(w.OnButton(0))); // the keyboard checks "Be"
        QCOMPARE(States(w), QString("11-"));
        QCOMPARE(key(Qt::Key_Tab), static_cast<QWidget*>(w.OnButton(1)));
        QCOMPARE(key(Qt::Key_Backtab), static_cast<QWidget*>(w.OnButton(0)));
    }

    // The profile list changes while its list is open (a folder that sorts first appears): the box
    // keeps the profile the rows show, Esc leaves it there, and the save writes into it.
    void relistWhileTheListIsOpenKeepsTheShownProfile()
    {
        ProgramFolder folder;
        folder.Make({{"B", "AutoSave=\"1\"\r\n"}, {"C", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        Pick(w, 1);
        Click(w.OffButton(0));
        QComboBox* box = ProfileBox(w);
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        folder.Profile("A", "AutoSave=\"1\"\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box->count(), 3, 5000);
        QCOMPARE(box->currentText(), QString("C"));
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), QString("C"));
        Click(SaveButton(w));
        QCOMPARE(ReadBytes(folder.ProfileFile("C")), std::string("AutoSave=\"0\"\r\n"));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"1\"\r\n"));
        QCOMPARE(ReadBytes(folder.ProfileFile("B")), std::string("AutoSave=\"1\"\r\n"));
        QVERIFY(shown_.empty());
        QVERIFY(asked_.empty());
    }

    // The wheel over the profile box switches profile only when the box has the keyboard.
    void wheelSwitchesOnlyAFocusedBox()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}, {"B", "AutoSave=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QApplication::setActiveWindow(&w);
        SaveButton(w)->setFocus();
        const auto wheelDown = [&] {
            const QPoint at = ProfileBox(w)->rect().center();
            QWheelEvent wheel(at, ProfileBox(w)->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(ProfileBox(w), &wheel);
            QCoreApplication::processEvents();
        };
        wheelDown();
        QCOMPARE(ProfileBox(w)->currentIndex(), 0);
        QCOMPARE(States(w), QString("1--"));
        ProfileBox(w)->setFocus();
        QTRY_VERIFY(ProfileBox(w)->hasFocus());
        wheelDown();
        QCOMPARE(ProfileBox(w)->currentIndex(), 1);
        QCOMPARE(States(w), QString("0--"));
    }

    // Captions and names are data: "&" shows as itself, a control character as its picture (one
    // name, one line), a caption too long for its row is whole in its tip; the bytes stay exact.
    void dataIsShownAsWritten()
    {
        ProgramFolder folder;
        const std::string longCaption = "A caption far too long for the row it stands in, cut short on the screen by its frame";
        folder.Config("ROOT=\"Profiles\\\"\r\nOPTION=\"RD,R&D mode\"\r\nOPTION=\"Long," + longCaption + "\"\r\n");
        const std::string name = "Two\nlines\x1b";
        folder.Profile(name, "RD=\"1\"\r\n");
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(w.OptionFrame(0)->title(), QString("R&&D mode (RD)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.OptionFrame(0))->text(QAccessible::Name), QString("R&D mode (RD)"));
        QCOMPARE(w.OptionFrame(0)->toolTip(), QString());
        const QString whole = QString::fromStdString(longCaption + " (Long)");
        // Shown as the row's tip, over the frame and over its buttons; read once, as the row's name.
        QVERIFY(ShownOnScreen(w));
        for (QWidget* over : {static_cast<QWidget*>(w.OptionFrame(1)), static_cast<QWidget*>(w.OnButton(1))}) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), over->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(over, &help);
            QTRY_COMPARE(QToolTip::text(), whole);
        }
        QToolTip::hideText();
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(w.OptionFrame(1));
        QCOMPARE(row->text(QAccessible::Name), whole);
        QCOMPARE(row->text(QAccessible::Description), QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(w.OptionFrame(0))->text(QAccessible::Description), QString());
        QCOMPARE(ProfileBox(w)->itemText(0), QString::fromUtf8("Two\xe2\x97\x99lines\xe2\x86\x90"));
        QCOMPARE(ProfileBox(w)->currentText(), ProfileBox(w)->itemText(0));
        // Each control character's symbol is in the window's own font: none shows as an empty box.
        for (char32_t c = 0; c < 0x80; c = c == 0x1f ? 0x7f : c + 1)
            QVERIFY2(QFontMetrics(ProfileBox(w)->font()).inFontUcs4(VisibleCharacter(c)),
                qPrintable(QString("U+%1 for control character %2").arg(uint(VisibleCharacter(c)), 4, 16, QChar('0')).arg(uint(c))));
        Click(w.OffButton(0));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile(name)), std::string("RD=\"0\"\r\n"));
        QVERIFY2(LogList(w)->item(LogList(w)->count() - 1)->text().endsWith(QString::fromUtf8(" : Profile Saved (\"Two\xe2\x97\x99lines\xe2\x86\x90\")")),
            qPrintable(LogList(w)->item(LogList(w)->count() - 1)->text()));
    }

    void startupLogAndRows()
    {
        ProgramFolder folder;
        folder.Make({{"First", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}, {"second", "Music=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(shown_.empty());

        const QString stamp = "^\\S.* : ";
        const QStringList expected {
            "Log Started",
            "Root = \"Profiles\\\"",
            QString::fromUtf8("New Option Added (\"AutoSave,Automatikus ment\xc3\xa9s\")"),
            "New Option Added (\"Sound, Hang\")",
            "New Option Added (\"Music,Zene\")",
        };
        QCOMPARE(LogList(w)->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QString entry = LogList(w)->item(i)->text();
            QVERIFY2(entry.endsWith(" : " + expected[i]), qPrintable(entry));
            QVERIFY2(QRegularExpression(stamp).match(entry).hasMatch(), qPrintable(entry));
        }
        QCOMPARE(LogList(w)->currentRow(), -1);

        const QStringList captions {QString::fromUtf8("Automatikus ment\xc3\xa9s (AutoSave)"), " Hang (Sound)", "Zene (Music)"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w.OptionFrame(i)->title(), captions[i]);
            QCOMPARE(w.OptionFrame(i)->geometry(), QRect(10, 10 + 40 * i, 400, 40));
            QCOMPARE(w.OptionFrame(i)->parentWidget(), OptionPanel(w)->widget());
            QCOMPARE(w.OnButton(i)->text(), QString("Be"));
            QCOMPARE(w.OnButton(i)->geometry(), QRect(10, 20, 113, 17));
            QCOMPARE(w.OffButton(i)->text(), QString("Ki"));
            QCOMPARE(w.OffButton(i)->geometry(), QRect(200, 20, 113, 17));
        }
        QCOMPARE(ProfileBox(w)->count(), 2);
        QCOMPARE(ProfileBox(w)->currentText(), QString("First"));
        // The first profile is applied; an option it has no line for has no state yet.
        QCOMPARE(States(w), QString("10-"));
    }

    void emptyRootAndNoOptions()
    {
        ProgramFolder folder;
        folder.Config("ROOT=\"\"\r\n");
        MakeFolder(folder.appDir + "P");
        WriteBytes(folder.appDir + "P/P.PLR", "");
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(LogList(w)->count(), 2);
        QVERIFY(LogList(w)->item(1)->text().endsWith(" : Root = \"\""));
        QCOMPARE(OptionPanel(w)->widget()->children().size(), 0);
        QCOMPARE(ProfileBox(w)->currentText(), QString("P"));
    }

    // The log shows its newest line: the start-up's lines fill more than the list's two lines of
    // height, and each line after them (a save, a reload, a warning) is scrolled into view.
    void logShowsItsNewestLine()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QListWidget* log = LogList(w);
        const auto newestInView = [log] {
            const QRect newest = log->visualItemRect(log->item(log->count() - 1));
            return log->viewport()->rect().contains(newest);
        };
        QVERIFY(log->count() > 2);
        QTRY_VERIFY(newestInView());
        Click(w.OffButton(0));
        Click(SaveButton(w));
        QVERIFY(log->item(log->count() - 1)->text().endsWith(" : Profile Saved (\"A\")"));
        QTRY_VERIFY(newestInView());
    }

    void panelScrollsOnceRowsPassItsHeight_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("4 rows fit") << 4 << false;
        QTest::newRow("5 rows scroll") << 5 << true;
        QTest::newRow("101 rows scroll") << 101 << true;
    }

    void panelScrollsOnceRowsPassItsHeight()
    {
        QFETCH(int, options);
        QFETCH(bool, scrolls);
        ProgramFolder folder;
        std::string config = "ROOT=\"Profiles\\\"\n";
        for (int i = 0; i < options; ++i)
            config += "OPTION=\"K" + std::to_string(i) + ",Caption\"\n";
        folder.Config(config);
        folder.Profile("P", "");
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(OptionPanel(w)->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(!OptionPanel(w)->horizontalScrollBar()->isVisible());
        const auto last = w.OptionFrame(options - 1)->geometry();
        QCOMPARE(last.bottom() + 1, 10 + 40 * options);
        if (scrolls) {
            OptionPanel(w)->verticalScrollBar()->setValue(OptionPanel(w)->verticalScrollBar()->maximum());
            QVERIFY(w.OptionFrame(options - 1)->visibleRegion().boundingRect().height() == 40);
        }
    }

    // Only the rows in sight are built before the window's first drawing; the others follow right
    // after it, with the states, the greying and the keyboard order that start-up gave them.
    void rowsOutOfSightAreBuiltAfterTheFirstDrawing()
    {
        ProgramFolder folder;
        std::string config = "ROOT=\"Profiles\\\"\n";
        std::string profile;
        QString states, enabled;
        for (int i = 0; i < 40; ++i) {
            config += "OPTION=\"K" + std::to_string(i) + ",Caption " + std::to_string(i) + "\"\n";
            if (i % 3 != 2)
                profile += "K" + std::to_string(i) + "=\"" + (i % 3 == 0 ? "1" : "0") + "\"\r\n";
            states += i % 3 == 0 ? '1' : i % 3 == 1 ? '0'
                                                    : '-';
            enabled += i % 3 == 2 ? '0' : '1';
        }
        folder.Config(config);
        folder.Profile("P", profile);
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QVERIFY(OptionPanel(w)->widget()->findChildren<QGroupBox*>().size() < 40);
        QVERIFY(ShownOnScreen(w));
        QTRY_COMPARE(OptionPanel(w)->widget()->findChildren<QGroupBox*>().size(), 40);
        QCOMPARE(States(w), states);
        QCOMPARE(Enabled(w), enabled);
        for (QGroupBox* row : OptionPanel(w)->widget()->findChildren<QGroupBox*>())
            QVERIFY(row->isVisible());

        QList<QWidget*> controls {ProfileBox(w)};
        for (int i = 0; i < 40; ++i)
            controls << w.OnButton(i) << w.OffButton(i);
        controls << SaveButton(w) << LogList(w);
        QList<QWidget*> order;
        for (QWidget* next = ProfileBox(w); order.size() < controls.size(); next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus && next != ProfileBox(w)->lineEdit())
                order.append(next);
        QCOMPARE(order, controls);
    }

    void chooseSwitchAndSave()
    {
        ProgramFolder folder;
        folder.Make({
            {"A", "AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n"},
            {"B", "# keep me\nAutoSave = \"1\" ; comment\nOther=\"1\"\rSound=\"0\"\nMusic=\"1\""},
        });
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(States(w), QString("111"));

        // The keyboard's navigation keys choose the next profile.
        ProfileBox(w)->setFocus();
        QTest::keyClick(ProfileBox(w), Qt::Key_Down);
        QCOMPARE(ProfileBox(w)->currentText(), QString("B"));
        QCOMPARE(States(w), QString("101"));

        Click(w.OffButton(0));
        Click(w.OnButton(1));
        QCOMPARE(States(w), QString("011"));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile("B")), std::string("# keep me\nAutoSave=\"0\"\nOther=\"1\"\rSound=\"1\"\nMusic=\"1\""));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n"));

        // Clicks that are not saved are dropped when another profile is chosen, once the user
        // says so.
        Click(w.OnButton(0));
        AnswerQuestion(QMessageBox::Discard);
        ProfileBox(w)->setCurrentIndex(0);
        QCOMPARE(asked_.size(), std::size_t(1));
        QCOMPARE(States(w), QString("111"));
        ProfileBox(w)->setCurrentIndex(1);
        QCOMPARE(States(w), QString("011"));
    }

    // A row whose key has no line in the applied profile shows no state and cannot be used, so it
    // never shows a state the file does not hold; a save still adds no line.
    void rowsWithoutALineShowNoStateAndAreDisabled()
    {
        ProgramFolder folder;
        folder.Make({
            {"A", "AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"0\"\r\n"},
            {"B", "Sound=\"0\"\r\nOther=\"1\"\r\n"},
            {"Broken", std::nullopt},
        });
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(States(w), QString("110"));
        QCOMPARE(Enabled(w), QString("111"));

        ProfileBox(w)->setCurrentIndex(1); // B
        QCOMPARE(States(w), QString("-0-"));
        QCOMPARE(Enabled(w), QString("010"));
        Click(w.OnButton(0));
        Click(w.OffButton(2));
        QCOMPARE(States(w), QString("-0-"));
        Click(w.OnButton(1));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile("B")), std::string("Sound=\"1\"\r\nOther=\"1\"\r\n"));

        // A failed apply leaves no row with a state or a click to save into the broken profile.
        ProfileBox(w)->setCurrentIndex(2); // Broken
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(States(w), QString("---"));
        QCOMPARE(Enabled(w), QString("000"));

        // A profile with the lines gives the rows back.
        ProfileBox(w)->setCurrentIndex(0);
        QCOMPARE(States(w), QString("110"));
        QCOMPARE(Enabled(w), QString("111"));
    }

    // Every pick applies the picked profile, the one already shown included: clicks that were not
    // saved are dropped once the user says so, and a file changed on disk is read again. One pick
    // applies once.
    void everyPickApplies()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\nSound=\"1\"\r\nMusic=\"1\"\r\n"}, {"Broken", std::nullopt}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(States(w), QString("111"));

        Click(w.OffButton(0));
        QCOMPARE(States(w), QString("011"));
        AnswerQuestion(QMessageBox::Discard);
        Pick(w, 0);
        QCOMPARE(asked_.size(), std::size_t(1));
        QCOMPARE(States(w), QString("111"));

        WriteBytes(folder.ProfileFile("A"), "AutoSave=\"0\"\r\nSound=\"1\"\r\n");
        Pick(w, 0);
        QCOMPARE(States(w), QString("01-"));

        Pick(w, 1);
        QCOMPARE(ProfileBox(w)->currentText(), QString("Broken"));
        QCOMPARE(shown_.size(), std::size_t(1));
        Pick(w, 1);
        QCOMPARE(shown_.size(), std::size_t(2));
    }

    // Two folder names that show alike: the entry picked is the folder read and written.
    // (Made on Linux in UTF-8, and on Windows: both show as "Zo\u00e9".)
    void lookAlikeNamesMapByTheEntry()
    {
        const QByteArray first("Zo\xc3\xa9");
        const QByteArray second("Zo\xe9");
        qputenv("LC_ALL", "de_DE.UTF-8");
        ProgramFolder folder;
        folder.Make({
            {"A", "AutoSave=\"1\"\r\n"},
            {first.toStdString(), "AutoSave=\"1\"\r\nSound=\"1\"\r\n"},
            {second.toStdString(), "AutoSave=\"0\"\r\nSound=\"0\"\r\n"},
        });
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(ProfileBox(w)->itemText(1), ProfileBox(w)->itemText(2));
        QCOMPARE(ProfileBox(w)->itemData(1).toByteArray(), first);

        Pick(w, 2);
        QCOMPARE(States(w), QString("00-"));
        Click(w.OnButton(1));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile(second.toStdString())), std::string("AutoSave=\"0\"\r\nSound=\"1\"\r\n"));
        QCOMPARE(ReadBytes(folder.ProfileFile(first.toStdString())), std::string("AutoSave=\"1\"\r\nSound=\"1\"\r\n"));

        Pick(w, 1);
        QCOMPARE(States(w), QString("11-"));
        Pick(w, 2);
        QCOMPARE(States(w), QString("01-"));

        // Pasted, the shown text cannot tell the two apart: refused, and no row keeps A's state.
        QLineEdit* edit = ProfileBox(w)->lineEdit();
        Pick(w, 0);
        QCOMPARE(States(w), QString("1--"));
        edit->selectAll();
        QGuiApplication::clipboard()->setText(ProfileBox(w)->itemText(1));
        edit->paste();
        QCOMPARE(shown_.size(), std::size_t(1));
        QVERIFY2(shown_[0].text.startsWith("Ambiguous profile name"), qPrintable(shown_[0].text));
        QCOMPARE(States(w), QString("---"));
    }

    // A pasted name is taken from its text only where no other folder name could show as it.
    void pastedNamesThatCannotBeMistaken()
    {
        qputenv("LC_ALL", "hu_HU.UTF-8");
        ProgramFolder folder;
        folder.Make({
            {"A", "AutoSave=\"1\"\r\n"},
            {"Erd\xc5\x91", "AutoSave=\"0\"\r\n"},
            {"\xe6\x9d\xb1", "Sound=\"0\"\r\n"},
            {".hidden", "Sound=\"1\"\r\n"},
        });
        MainWindow w(folder.appDir);
        QLineEdit* edit = ProfileBox(w)->lineEdit();
        const auto paste = [&](const QString& text) {
            edit->selectAll();
            QGuiApplication::clipboard()->setText(text);
            edit->paste();
        };
        paste(QString::fromUtf8("Erd\xc5\x91")); // listed once
        QCOMPARE(States(w), QString("0--"));
        paste(QString::fromUtf8("\xe6\x9d\xb1")); // listed, and no Windows-1250 text shows as it
        QCOMPARE(States(w), QString("-0-"));
        paste(".hidden"); // not listed, plain ASCII: one name only
        QCOMPARE(States(w), QString("-1-"));
        QVERIFY(shown_.empty());
        paste(QString::fromUtf8("Erd\xc5\x91 2")); // not listed, and "Erd\xf5 2" would show alike
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].text, QString::fromUtf8("Ambiguous profile name \"Erd\xc5\x91 2\""));
        QCOMPARE(States(w), QString("---"));
    }

    // Captions, log lines and profile names written on Windows show in the code page of the user's
    // language; UTF-8 shows as UTF-8 whatever the language.
    void windowsTextShowsInTheUsersCodePage_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("Hungarian: Windows-1250") << QByteArray("hu_HU.UTF-8") << QString::fromUtf8("Automatikus ment\xc3\xa9s \xc5\x91")
                                                 << QString::fromUtf8("Erd\xc5\x91");
        QTest::newRow("Czech: Windows-1250") << QByteArray("cs_CZ") << QString::fromUtf8("Automatikus ment\xc3\xa9s \xc5\x91")
                                             << QString::fromUtf8("Erd\xc5\x91");
        QTest::newRow("German: Windows-1252") << QByteArray("de_DE.UTF-8") << QString::fromUtf8("Automatikus ment\xc3\xa9s \xc3\xb5")
                                              << QString::fromUtf8("Erd\xc3\xb5");
    }

    void windowsTextShowsInTheUsersCodePage()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        qputenv("LC_ALL", locale);
        ProgramFolder folder;
        folder.Config("ROOT=\"Profiles\\\"\r\nOPTION=\"AutoSave,Automatikus ment\xe9s \xf5\"\r\nOPTION=\"Sound,Hang \xc5\x91\"\r\n");
        folder.Profile("Erd\xf5", "AutoSave=\"0\"\r\n");
        folder.Profile("Z\xc5\x91", "AutoSave=\"1\"\r\n");
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(w.OptionFrame(0)->title(), caption + " (AutoSave)");
        QCOMPARE(w.OptionFrame(1)->title(), QString::fromUtf8("Hang \xc5\x91 (Sound)"));
        QVERIFY2(LogList(w)->item(2)->text().endsWith("(\"AutoSave," + caption + "\")"), qPrintable(LogList(w)->item(2)->text()));
        QCOMPARE(ProfileBox(w)->itemText(0), name);
        QCOMPARE(ProfileBox(w)->itemText(1), QString::fromUtf8("Z\xc5\x91"));
        // The bytes still reach the file.
        QCOMPARE(States(w), QString("0-"));
        Click(w.OnButton(0));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile("Erd\xf5")), std::string("AutoSave=\"1\"\r\n"));
    }

    // An error box shows its text as the characters it is: a folder name that looks like markup
    // is not rendered as a heading.
    void errorBoxesShowPlainText()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}, {"Z<h1>Big <u>name", std::nullopt}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        SetErrorBoxRecorder({});
        QString labelText;
        QString accessibleText;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
                labelText = label->text();
                format = label->textFormat();
                accessibleText = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            }
            box->done(QMessageBox::Ok);
        });
        ProfileBox(w)->setCurrentIndex(1);
        const QString expected = QString::fromStdString("Cannot open file \"" + folder.ProfileFile("Z<h1>Big <u>name")
            + "\". No such file or directory.");
        QCOMPARE(labelText, expected);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(accessibleText, expected);
    }

    void typedCharactersAreDiscarded()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}, {"AB", "AutoSave=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QLineEdit* edit = ProfileBox(w)->lineEdit();
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, "B12x");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("A"));
        QCOMPARE(ProfileBox(w)->count(), 2);
        QCOMPARE(States(w), QString("1--"));
        QVERIFY(shown_.empty());
    }

    void pastedTextIsApplied()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}, {"B", "AutoSave=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QLineEdit* edit = ProfileBox(w)->lineEdit();
        edit->selectAll();
        QGuiApplication::clipboard()->setText("B");
        edit->paste();
        QCOMPARE(States(w), QString("0--"));

        // A pasted path never reaches a file outside the profile root.
        edit->selectAll();
        QGuiApplication::clipboard()->setText("../Profiles/A");
        edit->paste();
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].text, QString("Invalid profile name \"../Profiles/A\""));
        QCOMPARE(States(w), QString("---"));
    }

    void failedApplyAndSave()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}, {"Broken", std::nullopt}});
        MainWindow w(folder.appDir);
        QCOMPARE(States(w), QString("10-"));

        ProfileBox(w)->setCurrentIndex(1);
        const QString openError = QString::fromStdString("Cannot open file \"" + folder.ProfileFile("Broken") + "\". No such file or directory.");
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].caption, QString("tst_window"));
        QCOMPARE(shown_[0].text, openError);
        QCOMPARE(ProfileBox(w)->currentText(), QString("Broken"));
        QCOMPARE(States(w), QString("---"));
        QCOMPARE(Enabled(w), QString("000"));

        Click(SaveButton(w));
        QCOMPARE(shown_.size(), std::size_t(2));
        QCOMPARE(shown_[1].text, openError);
        QCOMPARE(FolderEntries(folder.appDir + "Profiles/Broken"), std::vector<std::string> {});

        // A read-only profile file is refused and keeps its bytes; the program goes on.
        ProfileBox(w)->setCurrentIndex(0);
        ::chmod(folder.ProfileFile("A").c_str(), 0444);
        Click(w.OffButton(0));
        Click(SaveButton(w));
        QCOMPARE(shown_.size(), std::size_t(3));
        QCOMPARE(shown_[2].text, QString::fromStdString("Cannot create file \"" + folder.ProfileFile("A") + "\". Permission denied."));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"1\"\r\nSound=\"0\"\r\n"));
        ::chmod(folder.ProfileFile("A").c_str(), 0644);
        Click(SaveButton(w));
        QCOMPARE(shown_.size(), std::size_t(3));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"));
    }

    // Another program writes `bytes` into `path`, in a process of its own: by writing a new file
    // and renaming it over the old one, or in place.
    static void OtherProgramWrites(const std::string& path, const std::string& bytes, bool byRename)
    {
        const QString script = byRename ? "printf '%s' \"$2\" > \"$1.new\" && mv \"$1.new\" \"$1\"" : "printf '%s' \"$2\" > \"$1\"";
        QProcess writer;
        writer.start("sh", {"-c", script, "sh", QString::fromStdString(path), QString::fromStdString(bytes)});
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitCode(), 0);
    }

    // Another program saves the shown profile, by a rename and then in place: the rows follow
    // within a second with no user action and the log names the profile; a clicked row keeps the
    // user's state, and "Mentés" keeps both programs' changes without reporting its own.
    void rowsFollowAnotherProgramsChanges()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"0\"\r\n"}});
        const std::string file = folder.ProfileFile("A");
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        Click(w.OnButton(2));

        OtherProgramWrites(file, "AutoSave=\"0\"\r\nSound=\"1\"\r\nMusic=\"0\"\r\n", true);
        QTRY_COMPARE_WITH_TIMEOUT(States(w), QString("011"), 1000);
        QVERIFY(LogList(w)->item(LogList(w)->count() - 1)->text().endsWith(" : Profile \"A\" reloaded: changed by another program"));
        OtherProgramWrites(file, "AutoSave=\"1\"\nSound=\"1\"\n", false);
        QTRY_COMPARE_WITH_TIMEOUT(States(w) + Enabled(w), QString("11-110"), 1000);
        OtherProgramWrites(file, "AutoSave=\"1\"\nSound=\"1\"\nMusic=\"0\"\n", true);
        QTRY_COMPARE_WITH_TIMEOUT(States(w) + Enabled(w), QString("110111"), 1000);

        Click(w.OnButton(2));
        const int logged = LogList(w)->count();
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(file), std::string("AutoSave=\"1\"\nSound=\"1\"\nMusic=\"1\"\n"));
        QTest::qWait(300);
        // The save's own line, and no report of a change by another program.
        QCOMPARE(LogList(w)->count(), logged + 1);
        QVERIFY(LogList(w)->item(logged)->text().endsWith(" : Profile Saved (\"A\")"));
        QCOMPARE(States(w), QString("111"));

        // The file deleted: the rows stay, the log says so.
        std::filesystem::remove(file);
        QTRY_VERIFY_WITH_TIMEOUT(LogList(w)->item(LogList(w)->count() - 1)->text().contains(" : Profile \"A\" cannot be read, rows kept"), 1000);
        QCOMPARE(States(w), QString("111"));
    }

    // The files are watched from the window's first drawing on; what another program changed
    // while the window was being made is seen all the same.
    void changesBeforeTheFirstDrawingAreSeen()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QCOMPARE(States(w), QString("1--"));
        WriteBytes(folder.ProfileFile("A"), "AutoSave=\"0\"\r\nSound=\"1\"\r\n");
        MakeFolder(folder.appDir + "Profiles/B");
        QVERIFY(ShownOnScreen(w));
        QTRY_COMPARE_WITH_TIMEOUT(States(w), QString("01-"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(ProfileBox(w)->count(), 2, 1000);
        // And the watch is on: a later change is seen too.
        MakeFolder(folder.appDir + "Profiles/C");
        QTRY_COMPARE_WITH_TIMEOUT(ProfileBox(w)->count(), 3, 1000);
    }

    // Profile folders created and removed while the window is open: the list follows, the shown
    // entry stays shown.
    void profileListFollowsTheRoot()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}, {"C", "AutoSave=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        ProfileBox(w)->setCurrentIndex(1);
        QCOMPARE(States(w), QString("0--"));
        MakeFolder(folder.appDir + "Profiles/B");
        QTRY_COMPARE_WITH_TIMEOUT(ProfileBox(w)->count(), 3, 1000);
        QCOMPARE(ProfileBox(w)->itemText(1), QString("B"));
        QCOMPARE(ProfileBox(w)->currentText(), QString("C"));
        std::filesystem::remove_all(folder.appDir + "Profiles/A");
        QTRY_COMPARE_WITH_TIMEOUT(ProfileBox(w)->count(), 2, 1000);
        QCOMPARE(ProfileBox(w)->currentText(), QString("C"));
        QCOMPARE(ProfileBox(w)->currentIndex(), 1);
        QCOMPARE(States(w), QString("0--"));
        QVERIFY(shown_.empty());
    }

    // Runs `script` with sh in `folder`, as another program would: true when it succeeded.
    static bool Shell(const std::string& folder, const QString& script)
    {
        QProcess shell;
        shell.setWorkingDirectory(QString::fromStdString(folder));
        shell.start("sh", {"-c", script});
        return shell.waitForFinished(20000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    }

    // What stands under the profile root's name, or the shown file's, is swapped for another
    // folder or file in every way tools do it: the window follows the new one. Its rows show the
    // new file, a later write in place of it is followed, and a folder made in the new root is
    // listed. Each swap leaves the window a moment to look at the state in between.
    void rootSwapsAreFollowed_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("rows");
        QTest::newRow("rename pair") << "Profiles"
                                     << "mkdir -p Profiles.new/A && printf 'AutoSave=\"0\"\\r\\n' > Profiles.new/A/A.PLR"
                                     << "mv Profiles Profiles.old && mv Profiles.new Profiles"
                                     << "0--";
        // While the root is away, its files are written there: the window looks and finds none.
        QTest::newRow("moved away and back") << "Profiles"
                                             << "true"
                                             << "mv Profiles away && sleep 0.2 && printf 'AutoSave=\"1\"\r\n' > away/A/A.PLR && sleep 0.4 && mv away Profiles"
                                             << "1--";
        QTest::newRow("removed and restored") << "Profiles"
                                              << "cp -r Profiles saved"
                                              << "rm -rf Profiles && sleep 0.4 && cp -r saved Profiles"
                                              << "1--";
        QTest::newRow("root symlink switched")
            << "cur"
            << "mkdir -p v1/A v2/A && printf 'AutoSave=\"1\"\\r\\n' > v1/A/A.PLR && printf 'AutoSave=\"0\"\\r\\nMusic=\"1\"\\r\\n' > v2/A/A.PLR && ln -s v1 cur"
            << "ln -sfn v2 cur.new && mv -T cur.new cur"
            << "0-1";
        QTest::newRow("file briefly a link to a folder")
            << "Profiles"
            << "mkdir elsewhere"
            << "mv Profiles/A/A.PLR kept && ln -s ../../elsewhere Profiles/A/A.PLR && sleep 0.4 && rm Profiles/A/A.PLR && mv kept Profiles/A/A.PLR"
            << "1--";
    }

    void rootSwapsAreFollowed()
    {
        QFETCH(QString, root);
        QFETCH(QString, setUp);
        QFETCH(QString, swap);
        QFETCH(QString, rows);
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}}, "ROOT=\"" + root.toStdString() + "\\\"\r\nOPTION=\"AutoSave,a\"\r\nOPTION=\"Sound,b\"\r\nOPTION=\"Music,c\"\r\n");
        QVERIFY(Shell(folder.appDir, setUp));
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(States(w), QString("1--"));
        QTest::qWait(300); // the start is finished and the watch is on

        QVERIFY(Shell(folder.appDir, swap));
        QTRY_COMPARE_WITH_TIMEOUT(States(w), rows, 2000);
        // The window has looked at the swap by now: what follows is a change of its own.
        QTest::qWait(500);
        OtherProgramWrites(folder.appDir + root.toStdString() + "/A/A.PLR", "AutoSave=\"0\"\r\nSound=\"1\"\r\n", false);
        QTRY_COMPARE_WITH_TIMEOUT(States(w), QString("01-"), 2000);
        MakeFolder(folder.appDir + root.toStdString() + "/N");
        QTRY_COMPARE_WITH_TIMEOUT(ProfileBox(w)->count(), 2, 2000);
        QCOMPARE(ProfileBox(w)->currentText(), QString("A"));
        QVERIFY(shown_.empty());
    }

    // Changes that leave few traces are followed: a rewrite in place that keeps the size and puts
    // the write time back (as sync tools do), and writes that never pause (a writer every 20 ms
    // for three seconds), which are followed while they go on, not only once they stop.
    void quietAndEndlessWritesAreFollowed()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        const std::string file = folder.ProfileFile("A");
        // Written a day ago: the window has no reason to read it again but a change it sees.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QTest::qWait(300);

        const auto written = std::filesystem::last_write_time(file);
        WriteBytes(file, "AutoSave=\"0\"\r\n");
        std::filesystem::last_write_time(file, written);
        QCOMPARE(std::filesystem::file_size(file), std::uintmax_t(14));
        QTRY_COMPARE_WITH_TIMEOUT(States(w), QString("0--"), 2000);

        // Each write gives the three options the bits of a counter, so that almost every look
        // finds a state other than the one shown before.
        QProcess writer;
        writer.start("python3", {"-c", "import sys, time\n"
                                       "end = time.monotonic() + 3\n"
                                       "i = 0\n"
                                       "while time.monotonic() < end:\n"
                                       "    with open(sys.argv[1], 'wb') as f:\n"
                                       "        f.write(b'AutoSave=\"%d\"\\r\\nSound=\"%d\"\\r\\nMusic=\"%d\"\\r\\n' % (i & 1, i >> 1 & 1, i >> 2 & 1))\n"
                                       "    i += 1\n"
                                       "    time.sleep(0.02)\n",
                                    QString::fromStdString(file)});
        QVERIFY(writer.waitForStarted());
        const auto reloads = [&] {
            int count = 0;
            for (int i = 0; i < LogList(w)->count(); ++i)
                count += LogList(w)->item(i)->text().endsWith(" : Profile \"A\" reloaded: changed by another program");
            return count;
        };
        const int before = reloads();
        while (writer.state() != QProcess::NotRunning)
            QTest::qWait(20);
        const int during = reloads() - before;
        QVERIFY2(during >= 4, qPrintable(QString("reloads while the writes went on: %1").arg(during)));
    }

    // config.ini is read at the start: an edit while the window is open is told in the log.
    void editOfConfigIsLogged()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QTest::qWait(300);
        folder.Config(ThreeOptions + "OPTION=\"New,Uj\"\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(LogList(w)->item(LogList(w)->count() - 1)->text().endsWith(" : config.ini changed: restart to apply it"), 2000);
        QCOMPARE(States(w), QString("1--"));
    }

    // Opening the list reads it afresh: a profile that appeared where no change notice reaches
    // the window (here a link in the root whose target folder came into being; the root itself
    // does not change) is offered once the list opens, and the entry shown stays shown.
    void openingTheListReadsItAfresh()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        MakeFolder(folder.appDir + "elsewhere");
        std::filesystem::create_directory_symlink(folder.appDir + "elsewhere/Z", folder.appDir + "Profiles/Z");
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QTest::qWait(300); // the start is finished and the watch is on
        QCOMPARE(ProfileBox(w)->count(), 1);

        MakeFolder(folder.appDir + "elsewhere/Z");
        WriteBytes(folder.appDir + "elsewhere/Z/Z.PLR", "AutoSave=\"0\"\r\n");
        QTest::qWait(300);
        QVERIFY2(ProfileBox(w)->count() == 1, "the new target reached a watch: the fixture shows nothing");

        ProfileBox(w)->setFocus();
        QTest::keyClick(ProfileBox(w), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(ProfileBox(w)->view()->isVisible());
        QCOMPARE(ProfileBox(w)->count(), 2);
        QCOMPARE(ProfileBox(w)->itemText(1), QString("Z"));
        QCOMPARE(ProfileBox(w)->currentText(), QString("A"));
        QCOMPARE(States(w), QString("1--"));
        // The new entry is picked like any other.
        QTest::keyClick(ProfileBox(w)->view(), Qt::Key_Down);
        QTest::keyClick(ProfileBox(w)->view(), Qt::Key_Return);
        QTRY_COMPARE(States(w), QString("0--"));
        QVERIFY(shown_.empty());
    }

    // A folder name that is not valid in the locale's encoding still opens and saves: the box
    // keeps the name's bytes with the entry it shows.
    void profileNameNotInTheLocale()
    {
        ProgramFolder folder;
        folder.Config(ThreeOptions);
        const std::string name = "Profil \xe9\xff";
        folder.Profile(name, "AutoSave=\"1\"\r\n");
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(States(w), QString("1--"));
        Click(w.OffButton(0));
        Click(SaveButton(w));
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(folder.ProfileFile(name)), std::string("AutoSave=\"0\"\r\n"));
        std::filesystem::remove_all(folder.appDir + "Profiles");
    }

    void tenThousandOptionLines()
    {
        ProgramFolder folder;
        std::string config = "ROOT=\"Profiles\\\"\n";
        for (int i = 0; i < 10000; ++i)
            config += "OPTION=\"K" + std::to_string(i) + ",Caption " + std::to_string(i) + "\"\n";
        folder.Config(config);
        folder.Profile("P", "K100=\"1\"\nK101=\"1\"\n");
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(w.Config().Options.OptionCount, 101);
        // The rows out of sight are built once the window has drawn the first ones.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(OptionPanel(w)->widget()->findChildren<QGroupBox*>().size(), 101);
        // Log Started, the root, the 101 options, and one warning for the lines past the table.
        QCOMPARE(LogList(w)->count(), 2 + 101 + 1);
        QVERIFY(LogList(w)->item(103)->text().endsWith(
            " : Warning: config.ini line 103: 9899 more OPTION lines from here on are left out: the table holds 101 options"));
        QVERIFY(w.OnButton(100)->isChecked());
    }

    void startupFailures_data()
    {
        QTest::addColumn<bool>("writeConfig");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing config.ini") << false << QStringList {"A"} << "config.ini\". No such file or directory";
        QTest::newRow("profile root without profiles") << true << QStringList {} << "No profile folder in \"";
    }

    // The fixed start-up message, and beneath it what failed.
    void startupFailures()
    {
        QFETCH(bool, writeConfig);
        QFETCH(QStringList, folders);
        QFETCH(QString, cause);
        ProgramFolder folder;
        if (writeConfig)
            folder.Config(ThreeOptions);
        MakeFolder(folder.appDir + "Profiles");
        for (const auto& name : folders)
            MakeFolder(folder.appDir + "Profiles/" + name.toStdString());
        if (folders.contains("A"))
            WriteBytes(folder.ProfileFile("A"), "");
        MainWindow w(folder.appDir);
        QVERIFY(w.StartupFailed());
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].caption, QString("Hiba"));
        const QString fixed = QString::fromUtf8("A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!\n\n");
        QVERIFY2(shown_[0].text.startsWith(fixed) && shown_[0].text.contains(cause), qPrintable(shown_[0].text));
    }

    // The help given to a first run shows beneath the message, in the folder's own bytes.
    void startupFailureShowsTheHelpGiven()
    {
        qputenv("LC_ALL", "hu_HU.UTF-8");
        ProgramFolder folder;
        MainWindow w(folder.appDir, "config.ini was looked for in:\n  /home/Erd\xf5/");
        QVERIFY(w.StartupFailed());
        QCOMPARE(shown_.size(), std::size_t(1));
        QVERIFY2(shown_[0].text.endsWith(QString::fromUtf8("\n\nconfig.ini was looked for in:\n  /home/Erd\xc5\x91/")),
            qPrintable(shown_[0].text));
    }

    // A first profile without its file: the window opens, says so as a failed pick does, and its
    // rows show no state and take no click.
    void unreadableFirstProfile()
    {
        ProgramFolder folder;
        folder.Make({{"_old", std::nullopt}, {"Anna", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        QCOMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].text, QString::fromStdString("Cannot open file \"" + folder.ProfileFile("_old") + "\". No such file or directory."));
        QCOMPARE(States(w), QString("---"));
        QCOMPARE(Enabled(w), QString("000"));
    }

    // A click that no save has written shows as a "*" after the title, until a save.
    void unsavedClicksShowInTheTitle()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(w.windowTitle(), QString("Config"));
        Click(w.OffButton(0));
        QCOMPARE(w.windowTitle(), QString("Config *"));
        Click(SaveButton(w));
        QCOMPARE(w.windowTitle(), QString("Config"));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"0\"\r\n"));
    }

    // Every way of changing a row counts as a click: the mouse, the keyboard (an arrow key moves the
    // check within the row) and a screen reader's Toggle action, which checks the button without a
    // click. The title shows the unsaved change and the save writes it.
    void everyWayOfChangingARowIsAClick_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("keyboard") << "keyboard";
        QTest::newRow("screen reader's Toggle") << "toggle";
    }

    void everyWayOfChangingARowIsAClick()
    {
        QFETCH(QString, way);
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"0\"\r\nSound=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QCOMPARE(States(w), QString("01-"));
        if (way == "mouse") {
            Click(w.OnButton(0));
        } else if (way == "keyboard") {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            w.OffButton(0)->setFocus();
            QTest::keyClick(w.OffButton(0), Qt::Key_Left);
        } else {
            QAccessibleInterface* on = QAccessible::queryAccessibleInterface(w.OnButton(0));
            QVERIFY(on && on->actionInterface());
            QVERIFY(on->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            on->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(States(w), QString("11-"));
        QCOMPARE(w.windowTitle(), QString("Config *"));
        Click(SaveButton(w));
        QCOMPARE(w.windowTitle(), QString("Config"));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string("AutoSave=\"1\"\r\nSound=\"1\"\r\n"));
        QVERIFY(shown_.empty());
    }

    // Another profile picked from the list with an unsaved click: the window asks first, in a box
    // of its own showing the name as written. Save writes the click into the profile shown so far
    // and goes on; Discard goes on; Cancel (or Esc) shows the earlier entry again with its click.
    void unsavedClicksAskBeforeSwitching_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("statesAfter");
        QTest::addColumn<QString>("titleAfter");
        QTest::addColumn<QByteArray>("boldAfter");
        QTest::newRow("Save") << int(QMessageBox::Save) << "B"
                              << "00-"
                              << "Config" << QByteArray("AutoSave=\"0\"\r\nSound=\"0\"\r\n");
        QTest::newRow("Discard") << int(QMessageBox::Discard) << "B"
                                 << "00-"
                                 << "Config" << QByteArray("AutoSave=\"1\"\r\nSound=\"0\"\r\n");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "<b>A"
                                << "00-"
                                << "Config *" << QByteArray("AutoSave=\"1\"\r\nSound=\"0\"\r\n");
        QTest::newRow("Esc") << int(QMessageBox::Escape) << "<b>A"
                             << "00-"
                             << "Config *" << QByteArray("AutoSave=\"1\"\r\nSound=\"0\"\r\n");
    }

    void unsavedClicksAskBeforeSwitching()
    {
        QFETCH(int, answer);
        QFETCH(QString, shownAfter);
        QFETCH(QString, statesAfter);
        QFETCH(QString, titleAfter);
        QFETCH(QByteArray, boldAfter);
        ProgramFolder folder;
        folder.Make({{"<b>A", "AutoSave=\"1\"\r\nSound=\"0\"\r\n"}, {"B", "AutoSave=\"0\"\r\nSound=\"0\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        Click(w.OffButton(0));
        QCOMPARE(w.windowTitle(), QString("Config *"));
        AnswerQuestion(answer);
        Pick(w, 1);
        QCOMPARE(asked_.size(), std::size_t(1));
        QCOMPARE(asked_[0].caption, QString("tst_window")); // the program file's name, as on error boxes
        QCOMPARE(asked_[0].text,
            QString("Profile \"<b>A\" has changes that are not saved. Save them before switching to profile \"B\"?"));
        QCOMPARE(asked_[0].format, Qt::PlainText);
        QCOMPARE(asked_[0].icon, QMessageBox::Warning);
        QCOMPARE(asked_[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(ProfileBox(w)->currentText(), shownAfter);
        QCOMPARE(States(w), statesAfter);
        QCOMPARE(w.windowTitle(), titleAfter);
        QCOMPARE(QByteArray::fromStdString(ReadBytes(folder.ProfileFile("<b>A"))), boldAfter);
        QCOMPARE(ReadBytes(folder.ProfileFile("B")), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"));
        QVERIFY(shown_.empty());
        // The box's other signals for that pick asked nothing more.
        QTest::qWait(50);
        QCOMPARE(asked_.size(), std::size_t(1));
    }

    // The desktop session's end (the session manager's commit request) asks like a close: Cancel
    // holds the session back, Discard lets it end and the window then closes without a second
    // question; Save writes the click. Nothing unsaved, or no leave to ask: nothing asked.
    void sessionEndAsksLikeAClose()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        for (const int answer : {int(QMessageBox::Cancel), int(QMessageBox::Discard), int(QMessageBox::Save)}) {
            asked_.clear();
            MainWindow w(folder.appDir);
            QVERIFY(ShownOnScreen(w));
            QVERIFY(w.SessionMayEnd(true));
            Click(w.OffButton(0));
            AnswerQuestion(answer);
            QCOMPARE(w.SessionMayEnd(true), answer != QMessageBox::Cancel);
            QCOMPARE(asked_.size(), std::size_t(1));
            QCOMPARE(asked_[0].text, QString("Profile \"A\" has changes that are not saved. Save them before closing?"));
            QCOMPARE(ReadBytes(folder.ProfileFile("A")), std::string(answer == QMessageBox::Save ? "AutoSave=\"0\"\r\n" : "AutoSave=\"1\"\r\n"));
            if (answer == QMessageBox::Discard) {
                QVERIFY(w.close());
                QCOMPARE(asked_.size(), std::size_t(1));
            }
            WriteBytes(folder.ProfileFile("A"), "AutoSave=\"1\"\r\n");
        }
        asked_.clear();
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        Click(w.OffButton(0));
        QVERIFY(w.SessionMayEnd(false));
        QVERIFY(asked_.empty());
    }

    // Closing with an unsaved click asks first: Cancel keeps the window open with its click,
    // Discard closes it unsaved, Save writes the click and closes it. Nothing unsaved, nothing asked.
    void unsavedClicksAskBeforeClosing()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        for (const int answer : {int(QMessageBox::Cancel), int(QMessageBox::Discard), int(QMessageBox::Save)}) {
            asked_.clear();
            MainWindow w(folder.appDir);
            QVERIFY(ShownOnScreen(w));
            Click(w.OffButton(0));
            AnswerQuestion(answer);
            QCOMPARE(w.close(), answer != QMessageBox::Cancel);
            QCOMPARE(asked_.size(), std::size_t(1));
            QCOMPARE(asked_[0].text, QString("Profile \"A\" has changes that are not saved. Save them before closing?"));
            QCOMPARE(w.isVisible(), answer == QMessageBox::Cancel);
            QCOMPARE(ReadBytes(folder.ProfileFile("A")),
                std::string(answer == QMessageBox::Save ? "AutoSave=\"0\"\r\n" : "AutoSave=\"1\"\r\n"));
        }
        asked_.clear();
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        QVERIFY(w.close());
        QVERIFY(asked_.empty());
    }

    // Another program holds the file's save lock for a while: while the save waits, the window
    // shows the busy cursor, paints, and has the wait in its log; the save is done once the lock is
    // let go, and the cursor is the usual one again.
    void lockWaitKeepsTheWindowAnswering()
    {
        ProgramFolder folder;
        folder.Make({{"A", "AutoSave=\"1\"\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        const std::string path = folder.ProfileFile("A");
        QProcess holder;
        holder.start("flock", {QString::fromStdString(path), "sleep", "2"});
        QVERIFY(holder.waitForStarted());
        QTest::qWait(300);
        Click(w.OffButton(0));

        struct Seen {
            bool waitCursor = false;
            bool waitLogged = false;
            int paints = 0;
        } seen;
        struct PaintCounter : QObject {
            int* paints;
            explicit PaintCounter(int* count)
                : paints(count)
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*paints;
                return false;
            }
        } counter(&seen.paints);
        QTimer during;
        during.setSingleShot(true);
        connect(&during, &QTimer::timeout, this, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
            seen.waitLogged = LogList(w)->item(LogList(w)->count() - 1)->text().contains("Waiting for another program to finish saving");
            SaveButton(w)->installEventFilter(&counter);
            SaveButton(w)->update();
        });
        during.start(1400);
        Click(SaveButton(w));
        SaveButton(w)->removeEventFilter(&counter);
        // The window's event loop ran all through the save: it may have seen the holder end.
        QVERIFY(holder.state() == QProcess::NotRunning || holder.waitForFinished());
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QVERIFY(seen.waitCursor);
        QVERIFY(seen.waitLogged);
        QVERIFY(seen.paints > 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(shown_.empty());
        QCOMPARE(ReadBytes(path), std::string("AutoSave=\"0\"\r\n"));
        QVERIFY(LogList(w)->item(LogList(w)->count() - 1)->text().endsWith(" : Profile Saved (\"A\")"));
    }

    // A save of a large profile (written whole, synced, renamed, and read again) runs while the
    // event loop goes on: a timer keeps firing all along, so the window paints and answers the
    // window system however long the save takes. The user's clicks wait for the save.
    void longSaveKeepsTheEventLoopRunning()
    {
        ProgramFolder folder;
        folder.Make({{"A", ""}});
        {
            std::ofstream big(folder.ProfileFile("A"), std::ios::binary | std::ios::trunc);
            big << "AutoSave=\"1\"\r\nSound=\"0\"\r\n";
            const std::string filler(4'000, 'x');
            for (int line = 0; line < 60'000; ++line)
                big << "Filler=\"" << filler << "\"\r\n";
            QVERIFY(big.good());
        }
        MainWindow w(folder.appDir);
        QVERIFY(ShownOnScreen(w));
        Click(w.OffButton(0));

        QElapsedTimer clock;
        std::vector<qint64> ticks;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] { ticks.push_back(clock.elapsed()); });
        clock.start();
        timer.start();
        Click(SaveButton(w));
        const qint64 took = clock.elapsed();
        timer.stop();

        QVERIFY2(took >= 150, qPrintable(QString("the save took %1 ms: too short to tell").arg(took)));
        qint64 longest = ticks.empty() ? took : ticks.front();
        for (std::size_t i = 1; i < ticks.size(); ++i)
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        if (!ticks.empty())
            longest = std::max(longest, took - ticks.back());
        QVERIFY2(longest < 100, qPrintable(QString("the event loop stood still for %1 ms of a %2 ms save (%3 timer ticks)").arg(longest).arg(took).arg(ticks.size())));
        QCOMPARE(States(w), QString("00-"));
        QCOMPARE(ReadBytes(folder.ProfileFile("A")).substr(0, 25), std::string("AutoSave=\"0\"\r\nSound=\"0\"\r\n"));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(shown_.empty());
    }

    // A save that fails half-way (the disk fills, here a file size limit) names the file and the
    // system's reason, not only "Stream write error"; it is not logged as saved.
    void failedSaveNamesFileAndReason()
    {
        ProgramFolder folder;
        folder.Make({{"Anna", "AutoSave=\"1\"\r\n" + std::string(200000, ';') + "\r\n"}});
        MainWindow w(folder.appDir);
        QVERIFY(!w.StartupFailed());
        const int logLines = LogList(w)->count();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 100000;
        setrlimit(RLIMIT_FSIZE, &limit);
        Click(w.OffButton(0));
        Click(SaveButton(w));
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(shown_.size(), std::size_t(1));
        QVERIFY2(shown_[0].text.contains(QString::fromStdString(folder.ProfileFile("Anna"))) && shown_[0].text.contains("File too large"),
            qPrintable(shown_[0].text));
        QCOMPARE(LogList(w)->count(), logLines);
        QCOMPARE(ReadBytes(folder.ProfileFile("Anna")).substr(0, 14), std::string("AutoSave=\"1\"\r\n"));
    }

    void defaultErrorText_data()
    {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letter gains a full stop") << QByteArray("Stream write error") << QByteArray("Stream write error.");
        QTest::newRow("full stop stays single") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("closing parenthesis sorts before") << QByteArray("(x)") << QByteArray("(x)");
        QTest::newRow("exclamation mark sorts before") << QByteArray("Hiba!") << QByteArray("Hiba!");
        QTest::newRow("slash sorts after") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("quote sorts before") << QByteArray("\"x\"") << QByteArray("\"x\"");
        QTest::newRow("high byte sorts after") << QByteArray("\xc3\xa9") << QByteArray("\xc3\xa9.");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }

    void defaultErrorText()
    {
        QFETCH(QByteArray, error);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(DefaultErrorText(error.toStdString())), shown);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
