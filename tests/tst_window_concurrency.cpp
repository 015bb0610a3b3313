// The window's save ("Mentés") against optswitch-cli saving the same profile at the same moment,
// round after round, with real processes: no writer fails, the file is always whole, and every
// line that neither touches survives. The window writes its rows as they are shown, so when it
// saves last it wins the option lines; when the script saves last it keeps the window's change.
#include "qt/error_display.h"
#include "test_files.h"
#include "qt/uMain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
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

} // namespace

class TestWindowConcurrency : public QObject {
    Q_OBJECT

private slots:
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
        TfMain w(appDir);
        auto* profiles = w.findChild<QComboBox*>("Profiles");
        auto* save = w.findChild<QPushButton*>("Button1");
        QCOMPARE(profiles->currentText(), QString("P"));

        std::mt19937 random(2024);
        int windowLast = 0;
        int scriptLast = 0;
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
            QVERIFY(script.waitForFinished(30000));

            if (!errors.empty())
                QFAIL(qPrintable(QString("round %1: the window showed: %2").arg(round).arg(errors.front())));
            QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                qPrintable(QString("round %1: the script failed: %2").arg(round).arg(QString::fromLocal8Bit(script.readAllStandardError()))));
            const std::string saved = ReadBytes(file);
            if (saved == Profile(to, from))
                ++windowLast;
            else if (saved == Profile(to, to))
                ++scriptLast;
            else
                QFAIL(qPrintable(QString("round %1: the file is neither writer's result (%2 bytes)").arg(round).arg(saved.size())));
            QCOMPARE(FolderEntries(appDir + "Profiles/P"), std::vector<std::string>{"P.PLR"});
        }
        qInfo("the window saved last in %d rounds, the script in %d", windowLast, scriptLast);
        SetErrorBoxRecorder({});
    }
};

QTEST_MAIN(TestWindowConcurrency)
#include "tst_window_concurrency.moc"
