// SPDX-License-Identifier: MIT
// The window's save ("Mentés") against optswitch-cli saving the same profile at the same moment,
// round after round, with real processes: no writer fails, the file is always whole, every line
// that neither touches survives, and both changes survive whichever saves last: the window merges
// the row the user clicked into the file as it is, as the script merges its own.
#include "qt/error_display.h"
#include "test_files.h"
#include "qt/main_window.h"
#include "window/window_design.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QFile>
#include <QtTest>

#include <random>

using namespace optswitch;
using namespace testfiles;

namespace {

// A 3,000-line profile with the options A and B, in CR LF.
std::string Profile(char a, char b)
{
    std::string bytes = "; head\r\nA=\"" + std::string(1, a) + "\"\r\n";
    for (int i = 0; i < 3000; ++i)
        bytes += "Key" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"\r\n";
    return bytes + "B=\"" + std::string(1, b) + "\"\r\n; tail\r\n";
}

// A 7 MB profile: A's value, 280,000 other lines, then another program's counter.
std::string BigProfile(char a, char counter)
{
    std::string bytes = "; head\r\nA=\"" + std::string(1, a) + "\"\r\n";
    bytes.reserve(std::size_t {8} << 20);
    for (int i = 1; i <= 280000; ++i)
        bytes.append("Key").append(std::to_string(i)).append("=\"value ").append(std::to_string(i)).append("\"\r\n");
    return bytes.append("Counter=\"").append(1, counter).append("\"\r\n");
}

} // namespace

class TestWindowConcurrency : public QObject {
    Q_OBJECT

private slots:
    // Another program writes the profile without the lock, in place in 1 MB pieces or by a rename,
    // and "Mentés" is clicked at a random moment of that write: the file ends as the click merged
    // into the other program's content, or as that content written after the save. Never cut short,
    // never the other program's write undone, never an error.
    void windowAgainstWritersWithoutTheLock_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("in place") << "in-place";
        QTest::newRow("by rename") << "rename";
    }
    void windowAgainstWritersWithoutTheLock()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const std::string appDir = dir.path().toStdString() + "/";
        WriteBytes(appDir + "config.ini", "ROOT=\"Profiles\\\"\r\nOPTION=\"A,First\"\r\n");
        MakeFolder(appDir + "Profiles/P");
        MakeFolder(appDir + "Profiles/Q");
        WriteBytes(appDir + "Profiles/Q/Q.PLR", "");
        const std::string file = appDir + "Profiles/P/P.PLR";
        const std::string before = BigProfile('0', '0');
        const std::string other = BigProfile('0', '1');
        const std::string merged = BigProfile('1', '1');
        WriteBytes(appDir + "other", other);
        WriteBytes(file, before);

        std::vector<QString> errors;
        SetErrorBoxRecorder([&](const QString&, const QString& text) { errors.push_back(text); });
        MainWindow w(appDir);
        auto* profiles = w.findChild<QComboBox*>(design::object_name::ProfileBox);
        auto* save = w.findChild<QPushButton*>(design::object_name::SaveButton);
        std::mt19937 random(29);
        int problems = 0;
        QStringList told;
        constexpr int Runs = 40;
        for (int run = 0; run < Runs; ++run) {
            WriteBytes(file, before);
            QThread::msleep(250);         // the copy is over: each run starts from a quiet file
            profiles->setCurrentIndex(1); // choosing P again reads the file afresh
            profiles->setCurrentIndex(0);
            const QString started = QString::fromStdString(appDir + "started");
            QFile::remove(started);
            QProcess writer;
            writer.start("python3", {QString::fromLocal8Bit(UNLOCKED_WRITER_PATH), mode, QString::fromStdString(appDir + "other"), QString::fromStdString(file), started});
            QVERIFY(writer.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (!QFile::exists(started) && waited.elapsed() < 10000)
                QThread::msleep(2);
            QThread::msleep(static_cast<unsigned long>(random() % 200));
            w.OnButton(0)->click();
            save->click();
            QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
            const std::string now = ReadBytes(file);
            QString what;
            if (!errors.empty())
                what = "the window showed: " + errors.front();
            else if (now == before)
                what = "the other program's write was undone, and the click not saved";
            else if (now == BigProfile('1', '0'))
                what = "the other program's write was undone by the save";
            else if (now != merged && now != other)
                what = QString("the file was cut short or mixed (%1 bytes)").arg(now.size());
            if (!what.isEmpty()) {
                ++problems;
                told << QString("run %1: %2").arg(run).arg(what);
            }
            errors.clear();
        }
        SetErrorBoxRecorder({});
        QVERIFY2(problems == 0, qPrintable(QString("%1 of %2 runs went wrong:\n").arg(problems).arg(Runs) + told.join("\n")));
    }

    void windowAndScriptSaveOneProfile()
    {
        QTemporaryDir dir;
        const std::string appDir = dir.path().toStdString() + "/";
        WriteBytes(appDir + "config.ini", "ROOT=\"Profiles\\\"\r\nOPTION=\"A,First\"\r\nOPTION=\"B,Second\"\r\n");
        MakeFolder(appDir + "Profiles/P");
        MakeFolder(appDir + "Profiles/Q");
        const std::string file = appDir + "Profiles/P/P.PLR";
        WriteBytes(appDir + "Profiles/Q/Q.PLR", "");
        WriteBytes(file, Profile('0', '0'));

        std::vector<QString> errors;
        SetErrorBoxRecorder([&](const QString&, const QString& text) { errors.push_back(text); });
        MainWindow w(appDir);
        auto* profiles = w.findChild<QComboBox*>(design::object_name::ProfileBox);
        auto* save = w.findChild<QPushButton*>(design::object_name::SaveButton);
        QCOMPARE(profiles->currentText(), QString("P"));

        std::mt19937 random(2024);
        for (int round = 0; round < 150; ++round) {
            const char from = round % 2 ? '1' : '0';
            const char to = round % 2 ? '0' : '1';
            WriteBytes(file, Profile(from, from));
            profiles->setCurrentIndex(1); // choosing P again reads the file afresh
            profiles->setCurrentIndex(0);
            (to == '1' ? w.OnButton(0) : w.OffButton(0))->click();

            QProcess script;
            script.start(QString::fromLocal8Bit(OPTSWITCH_CLI_PATH),
                {"--dir", QString::fromStdString(appDir), "set", "P", to == '1' ? "B=on" : "B=off"});
            QVERIFY(script.waitForStarted());
            // A varying head start, so that the two saves meet at different moments.
            QElapsedTimer wait;
            wait.start();
            const qint64 headStart = static_cast<qint64>(random() % 12000);
            while (wait.nsecsElapsed() < headStart * 1000) {
            }
            save->click();
            // The window's save keeps the event loop running while it waits for the file to be quiet
            // or for the lock, so it may already have seen the script end.
            QVERIFY(script.state() == QProcess::NotRunning || script.waitForFinished(30000));

            if (!errors.empty())
                QFAIL(qPrintable(QString("round %1: the window showed: %2").arg(round).arg(errors.front())));
            QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                qPrintable(QString("round %1: the script failed: %2").arg(round).arg(QString::fromLocal8Bit(script.readAllStandardError()))));
            const std::string saved = ReadBytes(file);
            if (saved != Profile(to, to))
                QFAIL(qPrintable(QString("round %1: a writer's change was lost (%2 bytes, A=%3, B=%4)")
                                     .arg(round)
                                     .arg(saved.size())
                                     .arg(saved.find(std::string("A=\"") + to) != std::string::npos ? "kept" : "lost")
                                     .arg(saved.find(std::string("B=\"") + to) != std::string::npos ? "kept" : "lost")));
            QCOMPARE(FolderEntries(appDir + "Profiles/P"), std::vector<std::string> {"P.PLR"});
        }
        SetErrorBoxRecorder({});
    }
};

QTEST_MAIN(TestWindowConcurrency)
#include "tst_window_concurrency.moc"
