#include "expect_error.h"
#include "core/fields.h"
#include "literal_rules.h"
#include "core/system/errors.h"
#include "core/save/file_lock.h"
#include "core/lines/line_list.h"
#include "core/profiles.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;
Q_DECLARE_METATYPE(Texts)

namespace {

struct NoRows : OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

// States written as one character a slot: '1' on, '0' off, '-' none.
OptionStateList StatesFrom(const std::string& text)
{
    OptionStateList states(static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '1')
            states.SetOn(static_cast<int>(i));
        else if (text[i] == '0')
            states.SetOff(static_cast<int>(i));
    }
    return states;
}

std::string TextOf(const OptionStateList& states, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto state = states.StateOf(i);
        text += state == OptionStateList::State::On ? '1' : state == OptionStateList::State::Off ? '0' : '-';
    }
    return text;
}

OptionTable TableOf(const Texts& keys)
{
    OptionTable table;
    for (const auto& key : keys)
        table.OptionKeys[table.OptionCount++] = key;
    return table;
}

std::string Joined(const LineList& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Up to three bytes that the field rules skip around a key: every byte up to 32 but the two line
// breaks, NUL, tab and the other control bytes as well as the space.
std::string Blanks(std::mt19937& random)
{
    static const std::string pool("   \t\t\0\x01\x0b\x0c\x1b\x1f", 12);
    std::string blanks;
    for (auto count = random() % 4; count > 0; --count)
        blanks += pool[random() % pool.size()];
    return blanks;
}

} // namespace

class TestProfiles : public QObject {
    Q_OBJECT

private:
    // An application folder with "config.ini" naming the root "Profiles\" and the given options.
    struct AppFolder {
        QTemporaryDir dir;
        Configuration config;
        std::string appDir = dir.path().toStdString() + "/";

        explicit AppFolder(const Texts& keys, const std::string& rootLine = "ROOT=\"Profiles\\\"")
        {
            std::string configIni = rootLine + "\r\n";
            for (const auto& key : keys)
                configIni += "OPTION=\"" + key + ",Caption\"\r\n";
            WriteBytes(appDir + "config.ini", configIni);
            LoadConfiguration(config, appDir);
            NoRows rows;
            ScanConfiguration(config, rows);
        }
        std::string ProfileFile(const std::string& name) const { return appDir + "Profiles/" + name + "/" + name + ".PLR"; }
        void AddProfile(const std::string& name, const std::string& bytes) const
        {
            MakeFolder(appDir + "Profiles/" + name);
            WriteBytes(ProfileFile(name), bytes);
        }
    };

private slots:
    void listing()
    {
        AppFolder app({});
        app.AddProfile("beta", "");
        app.AddProfile("Alpha", "");
        app.AddProfile("gamma", "");
        MakeFolder(app.appDir + "Profiles/.hidden");
        MakeFolder(app.appDir + "Profiles/without-plr");
        WriteBytes(app.appDir + "Profiles/a-file.PLR", "");
        MakeFolder(app.appDir + "elsewhere");
        QVERIFY(::symlink((app.appDir + "elsewhere").c_str(), (app.appDir + "Profiles/Linked").c_str()) == 0);
        QVERIFY(::symlink("missing", (app.appDir + "Profiles/dangling").c_str()) == 0);
        QCOMPARE(ListProfiles(app.config), (Texts{"Alpha", "beta", "gamma", "Linked", "without-plr"}));
    }

    void listingUsesTheRootAsAPattern()
    {
        // A root without a trailing separator is a name prefix within the application folder.
        AppFolder app({}, "ROOT=\"Pro\"");
        MakeFolder(app.appDir + "Profiles");
        MakeFolder(app.appDir + "Projects");
        MakeFolder(app.appDir + "Other");
        QCOMPARE(ListProfiles(app.config), (Texts{"Profiles", "Projects"}));

        AppFolder none({}, "ROOT=\"NoSuchFolder\\\"");
        QCOMPARE(ListProfiles(none.config), Texts{});

        // No ROOT line: the profiles are the folders beside the program.
        AppFolder bare({}, "");
        MakeFolder(bare.appDir + "P1");
        QCOMPARE(ListProfiles(bare.config), Texts{"P1"});
        QCOMPARE(ProfileFilePath(bare.config, "P1"), bare.appDir + "P1/P1.PLR");
    }

    void apply_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<Texts>("keys");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("on, off and missing") << QByteArray("A=\"1\"\r\nB=\"0\"\r\n") << Texts{"A", "B", "C"} << QByteArray("---")
                                             << QByteArray("10-");
        QTest::newRow("only \"1\" is on") << QByteArray("A=\"2\"\nB=\" 1\"\nC=\"\"\nD=\"1 \"\nE=\"1\"")
                                          << Texts{"A", "B", "C", "D", "E"} << QByteArray("11111") << QByteArray("00001");
        QTest::newRow("missing line keeps the earlier state") << QByteArray("A=\"0\"") << Texts{"A", "B"} << QByteArray("11")
                                                              << QByteArray("01");
        QTest::newRow("the last of several lines wins") << QByteArray("A=\"1\"\nA=\"0\"\nB=\"0\"\nB=\"1\"") << Texts{"A", "B"}
                                                        << QByteArray("--") << QByteArray("01");
        QTest::newRow("letter case differs: no match") << QByteArray("a=\"1\"\nAUTO=\"1\"") << Texts{"A", "Auto"}
                                                       << QByteArray("--") << QByteArray("--");
        QTest::newRow("option key with outer space never matches") << QByteArray("A=\"1\"\n A =\"1\"") << Texts{" A", "A "}
                                                                   << QByteArray("--") << QByteArray("--");
        QTest::newRow("bare key line reads as off") << QByteArray("A\nB=1") << Texts{"A", "B"} << QByteArray("11")
                                                    << QByteArray("00");
        QTest::newRow("trailing comment and spaces around =") << QByteArray("  A  =  \"1\" ; on\n") << Texts{"A"}
                                                              << QByteArray("-") << QByteArray("1");
        QTest::newRow("duplicate option keys both follow the file") << QByteArray("A=\"1\"") << Texts{"A", "A"}
                                                                    << QByteArray("--") << QByteArray("11");
        QTest::newRow("no options") << QByteArray("A=\"1\"") << Texts{} << QByteArray("") << QByteArray("");
        QTest::newRow("tab and control bytes before a key") << QByteArray("\tA=\"1\"\n\x01\x1f B=\"1\"\n\x0b\x0c" "C=\"0\"")
                                                             << Texts{"A", "B", "C"} << QByteArray("0-1") << QByteArray("110");
        QTest::newRow("NUL and ESC around a key") << QByteArray("\0A\x1b=\"1\"\n", 8) << Texts{"A"} << QByteArray("-")
                                                  << QByteArray("1");
        QTest::newRow("a byte above 32 is part of the key") << QByteArray("\x7f" "A=\"1\"\n\xa0" "B=\"1\"") << Texts{"A", "B"}
                                                             << QByteArray("--") << QByteArray("--");
    }

    void apply()
    {
        QFETCH(QByteArray, profile);
        QFETCH(Texts, keys);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        AppFolder app(keys);
        app.AddProfile("P", profile.toStdString());
        OptionStateList states = StatesFrom(before.toStdString());
        ApplyProfile(app.config, "P", states);
        QCOMPARE(QByteArray::fromStdString(TextOf(states, static_cast<int>(keys.size()))), after);
    }

    // The apply tells which slots its file had a line for, whatever state they held before.
    void applyTellsWhichSlotsHaveALine_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<Texts>("keys");
        QTest::addColumn<QByteArray>("withLine");
        QTest::newRow("on, off and missing") << QByteArray("A=\"1\"\r\nB=\"0\"\r\n") << Texts{"A", "B", "C"} << QByteArray("110");
        QTest::newRow("bare key and odd value are lines") << QByteArray("A\nB=2") << Texts{"A", "B"} << QByteArray("11");
        QTest::newRow("shared key: every slot of it") << QByteArray("A=\"0\"") << Texts{"A", "B", "A"} << QByteArray("101");
        QTest::newRow("letter case and outer space differ") << QByteArray("a=\"1\"\n A=\"1\"") << Texts{"a ", " A"}
                                                            << QByteArray("00");
        QTest::newRow("empty file") << QByteArray("") << Texts{"A"} << QByteArray("0");
    }

    void applyTellsWhichSlotsHaveALine()
    {
        QFETCH(QByteArray, profile);
        QFETCH(Texts, keys);
        QFETCH(QByteArray, withLine);
        AppFolder app(keys);
        app.AddProfile("P", profile.toStdString());
        OptionStateList states = StatesFrom(std::string(keys.size(), '1'));
        const SlotsWithLine found = ApplyProfile(app.config, "P", states);
        std::string text;
        for (const bool has : found)
            text += has ? '1' : '0';
        QCOMPARE(QByteArray::fromStdString(text), withLine);
    }

    void save_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<Texts>("keys");
        QTest::addColumn<QByteArray>("states");
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("only option lines change")
            << QByteArray("# head\r\nA=\"0\"\r\nOther=\"1\"\r\nB=\"1\"\r\n") << Texts{"A", "B"} << QByteArray("10")
            << QByteArray("# head\r\nA=\"1\"\r\nOther=\"1\"\r\nB=\"0\"\r\n");
        QTest::newRow("rewritten from the trimmed key alone")
            << QByteArray("  A  =  \"0\" ; comment\nB") << Texts{"A", "B"} << QByteArray("11") << QByteArray("A=\"1\"\r\nB=\"1\"\r\n");
        QTest::newRow("a state of none writes off") << QByteArray("A=\"1\"") << Texts{"A"} << QByteArray("-") << QByteArray("A=\"0\"\r\n");
        QTest::newRow("the later slot decides a shared key") << QByteArray("A=\"0\"\nA=\"0\"") << Texts{"A", "A"} << QByteArray("01")
                                                             << QByteArray("A=\"1\"\r\nA=\"1\"\r\n");
        QTest::newRow("odd values become 0") << QByteArray("A=\"2\"\nB=\" 1\"") << Texts{"A", "B"} << QByteArray("00")
                                             << QByteArray("A=\"0\"\r\nB=\"0\"\r\n");
        QTest::newRow("missing keys are not added") << QByteArray("X=\"1\"") << Texts{"A"} << QByteArray("1")
                                                    << QByteArray("X=\"1\"\r\n");
        QTest::newRow("breaks become CR LF, last line gains one")
            << QByteArray("a\nb\rc\r\nd") << Texts{"A"} << QByteArray("1") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
        QTest::newRow("NUL and high bytes pass through")
            << QByteArray("x\0y=\"\xe9\"\nA=\"0\"\n", 14) << Texts{"A"} << QByteArray("1")
            << QByteArray("x\0y=\"\xe9\"\r\nA=\"1\"\r\n", 16);
        QTest::newRow("letter case differs: untouched") << QByteArray("a=\"0\"") << Texts{"A"} << QByteArray("1")
                                                        << QByteArray("a=\"0\"\r\n");
        QTest::newRow("a file of only CRs") << QByteArray("\r\r\r") << Texts{"A"} << QByteArray("1")
                                            << QByteArray("\r\n\r\n\r\n");
        QTest::newRow("empty file stays empty") << QByteArray("") << Texts{"A"} << QByteArray("1") << QByteArray("");
        QTest::newRow("tab and control bytes before a key are dropped with it")
            << QByteArray("\tA=\"0\"\n\x01\x1f B=\"1\"\n\tOther=\"1\"\n") << Texts{"A", "B"} << QByteArray("10")
            << QByteArray("A=\"1\"\r\nB=\"0\"\r\n\tOther=\"1\"\r\n");
        QTest::newRow("NUL and ESC around a key") << QByteArray("\0A\x1b=\"0\"\n", 8) << Texts{"A"} << QByteArray("1")
                                                  << QByteArray("A=\"1\"\r\n");
    }

    void save()
    {
        QFETCH(QByteArray, profile);
        QFETCH(Texts, keys);
        QFETCH(QByteArray, states);
        QFETCH(QByteArray, saved);
        AppFolder app(keys);
        app.AddProfile("P", profile.toStdString());
        SaveProfile(app.config, "P", StatesFrom(states.toStdString()));
        QCOMPARE(QByteArray::fromStdString(ReadBytes(app.ProfileFile("P"))), saved);
        QCOMPARE(FolderEntries(app.appDir + "Profiles/P"), Texts{"P.PLR"});
    }

    // Random files of lines in many shapes against random option tables with shared keys: the
    // linear apply and save agree with the literal nested loops on every one.
    void agreesWithTheLiteralLoops()
    {
        std::mt19937 random(12345);
        const Texts keyPool {"A", "B", "C", " A", "A ", "a", "Long Key", ""};
        const Texts shapes {"=\"1\"", "=\"0\"", "=\"\"", "=\"1", "=1", "", "  =  \"1\" ; c", "=\" 1\"", "=\"1\"\"", "=x\"1\""};
        for (int round = 0; round < 300; ++round) {
            Texts keys;
            const int optionCount = static_cast<int>(random() % 6);
            for (int i = 0; i < optionCount; ++i)
                keys.push_back(keyPool[random() % keyPool.size()]);
            const OptionTable table = TableOf(keys);

            LineList lines;
            const int lineCount = static_cast<int>(random() % 12);
            for (int i = 0; i < lineCount; ++i)
                lines.push_back(Blanks(random) + keyPool[random() % keyPool.size()] + Blanks(random) + shapes[random() % shapes.size()]);

            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/p.PLR";
            WriteBytes(path, Joined(lines));

            std::string initial;
            for (int i = 0; i < optionCount; ++i)
                initial += "-01"[random() % 3];
            OptionStateList ours = StatesFrom(initial);
            OptionStateList literal = StatesFrom(initial);
            ApplyProfileFile(path, table, ours);
            LiteralApply(lines, table, literal);
            QCOMPARE(TextOf(ours, optionCount), TextOf(literal, optionCount));

            std::string chosen;
            for (int i = 0; i < optionCount; ++i)
                chosen += "-01"[random() % 3];
            const OptionStateList states = StatesFrom(chosen);
            SaveProfileFile(path, table, states);
            QCOMPARE(ReadBytes(path), Joined(LiteralSave(lines, table, states)));
        }
    }

    // Lines of several megabytes, an option line among them, pass through whole.
    void hugeLines()
    {
        AppFolder app({"A", "B"});
        const std::string huge(6 * 1024 * 1024, 'x');
        const std::string hugeOption = "B=\"1\"" + std::string(3 * 1024 * 1024, ' ') + "; padded";
        app.AddProfile("P", huge + "\nA=\"1\"\n" + hugeOption + "\r" + huge);
        OptionStateList states(2);
        ApplyProfile(app.config, "P", states);
        QCOMPARE(TextOf(states, 2), std::string("11"));
        states.SetOff(0);
        SaveProfile(app.config, "P", states);
        QVERIFY(ReadBytes(app.ProfileFile("P")) == huge + "\r\nA=\"0\"\r\nB=\"1\"\r\n" + huge + "\r\n");
    }

    // A file many times the size of the read buffer, option lines spread through it in every
    // break style: the save agrees with the literal rewrite, byte for byte.
    void largeFileAgreesWithTheLiteralLoops()
    {
        const Texts keys {"A", "B", "C"};
        const OptionTable table = TableOf(keys);
        // The lines are kept as they are made: the reference does not come from the reader under test.
        std::string bytes;
        LineList original;
        const char* breaks[] = {"\r\n", "\n", "\r"};
        for (int i = 0; i < 40000; ++i) {
            if (i % 997 == 0)
                original.push_back(keys[i % 3] + "=\"" + std::to_string(i % 2) + "\"");
            else
                original.push_back("Line" + std::to_string(i) + "=\"some value\"");
            bytes += original.back() + breaks[(i / 5000) % 3];
        }
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/big.PLR";
        WriteBytes(path, bytes);
        const OptionStateList states = StatesFrom("10-");
        SaveProfileFile(path, table, states);
        QVERIFY(ReadBytes(path) == Joined(LiteralSave(original, table, states)));
    }

    void twoProfilesInTurn()
    {
        AppFolder app({"A", "B"});
        app.AddProfile("First", "A=\"1\"\r\nB=\"1\"\r\n");
        app.AddProfile("Second", "A=\"0\"\r\n");
        OptionStateList states(2);
        ApplyProfile(app.config, "First", states);
        ApplyProfile(app.config, "Second", states);
        QCOMPARE(TextOf(states, 2), std::string("01"));
        SaveProfile(app.config, "Second", states);
        QCOMPARE(ReadBytes(app.ProfileFile("Second")), std::string("A=\"0\"\r\n"));
    }

    void missingProfileFile()
    {
        AppFolder app({"A"});
        MakeFolder(app.appDir + "Profiles/Empty");
        const std::string expected = "Cannot open file \"" + app.ProfileFile("Empty") + "\". No such file or directory";
        OptionStateList states = StatesFrom("1");
        ExpectError([&] { ApplyProfile(app.config, "Empty", states); }, expected);
        QCOMPARE(TextOf(states, 1), std::string("1"));
        ExpectError([&] { SaveProfile(app.config, "Empty", states); }, expected);
        QCOMPARE(FolderEntries(app.appDir + "Profiles/Empty"), Texts{});
        // No profile listed: an empty name is refused before any file is looked at, so that a
        // save can never write "Profiles/.PLR".
        ExpectError([&] { ApplyProfile(app.config, "", states); }, "Invalid profile name \"\"");
        ExpectError([&] { SaveProfile(app.config, "", states); }, "Invalid profile name \"\"");
    }

    void failedApplyChangesNothing()
    {
        // A profile file that is a folder fails part-way through opening: no state moves.
        AppFolder app({"A", "B"});
        MakeFolder(app.ProfileFile("Odd"));
        OptionStateList states = StatesFrom("0-");
        ExpectError([&] { ApplyProfile(app.config, "Odd", states); },
            "Cannot open file \"" + app.ProfileFile("Odd") + "\". Is a directory");
        QCOMPARE(TextOf(states, 2), std::string("0-"));
        ExpectError([&] { SaveProfile(app.config, "Odd", states); },
            "Cannot open file \"" + app.ProfileFile("Odd") + "\". Is a directory");
    }

    void nonRegularProfileFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("FIFO") << QByteArray("fifo");
        QTest::newRow("symlink to a character device") << QByteArray("device");
    }

    // Opening a FIFO for reading waits for a writer: a profile file that is not a regular file is
    // refused at once, both by apply and by save, and nothing is written through it.
    void nonRegularProfileFileIsRefused()
    {
        QFETCH(QByteArray, kind);
        AppFolder app({"A"});
        MakeFolder(app.appDir + "Profiles/Odd");
        const std::string path = app.ProfileFile("Odd");
        if (kind == "fifo")
            QVERIFY(::mkfifo(path.c_str(), 0644) == 0);
        else
            QVERIFY(::symlink("/dev/null", path.c_str()) == 0);
        const std::string expected = "Cannot open file \"" + path + "\". Not a regular file";
        OptionStateList states = StatesFrom("1");
        ::alarm(20); // a blocked open ends the test instead of hanging it
        ExpectError([&] { ApplyProfile(app.config, "Odd", states); }, expected);
        ExpectError([&] { SaveProfile(app.config, "Odd", states); }, expected);
        ::alarm(0);
        QCOMPARE(TextOf(states, 1), std::string("1"));
        QCOMPARE(FolderEntries(app.appDir + "Profiles/Odd"), Texts{"Odd.PLR"});
    }

    // Another save holds the file's lock: a save waits its turn and goes on once the lock is let
    // go, or gives up with a clear error after a few seconds, the file untouched.
    void saveWaitsForTheFilesLock()
    {
        AppFolder app({"A"});
        app.AddProfile("P", "A=\"0\"\n");
        const std::string path = app.ProfileFile("P");
        {
            const FileLock held(path);
            ExpectError([&] { SaveProfile(app.config, "P", StatesFrom("1")); },
                "Cannot create file \"" + path + "\". Another program is saving this file");
        }
        QCOMPARE(ReadBytes(path), std::string("A=\"0\"\n"));
        QCOMPARE(FolderEntries(app.appDir + "Profiles/P"), Texts{"P.PLR"});

        std::atomic<bool> locked = false;
        std::thread other([&] {
            const FileLock held(path);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            WriteBytes(path, "# written under the lock\nA=\"0\"\n");
        });
        while (!locked)
            std::this_thread::yield();
        SaveProfile(app.config, "P", StatesFrom("1"));
        other.join();
        QCOMPARE(ReadBytes(path), std::string("# written under the lock\r\nA=\"1\"\r\n"));
    }

    // Temporary files beside the profile file: one that a live save is writing (marked in use)
    // stays, one that a killed save left behind goes.
    void onlyAbandonedTemporaryFilesAreRemoved()
    {
        AppFolder app({"A"});
        app.AddProfile("P", "A=\"0\"\n");
        const std::string folder = app.appDir + "Profiles/P/";
        WriteBytes(folder + ".P.PLR.optswitch-live01", "being written");
        WriteBytes(folder + ".P.PLR.optswitch-dead01", "left behind");
        const int live = ::open((folder + ".P.PLR.optswitch-live01").c_str(), O_RDWR);
        QVERIFY(live >= 0);
        files::MarkInUse(live);
        SaveProfile(app.config, "P", StatesFrom("1"));
        QCOMPARE(FolderEntries(folder), (Texts{".P.PLR.optswitch-live01", "P.PLR"}));
        QCOMPARE(ReadBytes(app.ProfileFile("P")), std::string("A=\"1\"\r\n"));
        ::close(live);
        SaveProfile(app.config, "P", StatesFrom("0"));
        QCOMPARE(FolderEntries(folder), Texts{"P.PLR"});
    }

    void readOnlyProfileIsRefused()
    {
        AppFolder app({"A"});
        app.AddProfile("Locked", "A=\"0\"\n");
        ::chmod(app.ProfileFile("Locked").c_str(), 0444);
        ExpectError([&] { SaveProfile(app.config, "Locked", StatesFrom("1")); },
            "Cannot create file \"" + app.ProfileFile("Locked") + "\". Permission denied");
        QCOMPARE(ReadBytes(app.ProfileFile("Locked")), std::string("A=\"0\"\n"));
    }

    void namesThatLeaveTheRootAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("parent") << QByteArray("..");
        QTest::newRow("self") << QByteArray(".");
        QTest::newRow("slash") << QByteArray("../App");
        QTest::newRow("backslash") << QByteArray("..\\App");
        QTest::newRow("absolute") << QByteArray("/etc");
        QTest::newRow("NUL") << QByteArray("P\0x", 3);
    }

    void namesThatLeaveTheRootAreRefused()
    {
        QFETCH(QByteArray, name);
        AppFolder app({"A"});
        // A profile file the name would reach if it were taken as a path.
        MakeFolder(app.appDir + "App");
        WriteBytes(app.appDir + "App/App.PLR", "A=\"0\"\n");
        MakeFolder(app.appDir + "Profiles");
        WriteBytes(app.appDir + "Profiles/...PLR", "A=\"0\"\n");
        const std::string text = name.toStdString();
        OptionStateList states = StatesFrom("1");
        std::string shown = text;
        if (const auto nul = shown.find('\0'); nul != std::string::npos)
            shown.replace(nul, 1, "\\0");
        ExpectError([&] { SaveProfile(app.config, text, states); }, "Invalid profile name \"" + shown + "\"");
        ExpectError([&] { ApplyProfile(app.config, text, states); }, "Invalid profile name \"" + shown + "\"");
        QCOMPARE(ReadBytes(app.appDir + "App/App.PLR"), std::string("A=\"0\"\n"));
        QCOMPARE(TextOf(states, 1), std::string("1"));
    }

    void windowsStyleRootWorks()
    {
        AppFolder app({"A"}, "ROOT=\"Data\\Profiles\\\"");
        MakeFolder(app.appDir + "Data/Profiles/P");
        WriteBytes(app.appDir + "Data/Profiles/P/P.PLR", "A=\"1\"");
        QCOMPARE(ListProfiles(app.config), Texts{"P"});
        OptionStateList states(1);
        ApplyProfile(app.config, "P", states);
        QVERIFY(states.IsOn(0));
    }

    void nonUtf8NameOpensAndSaves()
    {
        AppFolder app({"A"});
        const std::string name = "Profil \xe9\xff";
        app.AddProfile(name, "A=\"1\"\n");
        QCOMPARE(ListProfiles(app.config), Texts{name});
        OptionStateList states(1);
        ApplyProfile(app.config, name, states);
        states.SetOff(0);
        SaveProfile(app.config, name, states);
        QCOMPARE(ReadBytes(app.ProfileFile(name)), std::string("A=\"0\"\r\n"));
        // QTemporaryDir cannot remove a name that is not valid UTF-8.
        std::filesystem::remove_all(app.appDir + "Profiles");
    }
};

QTEST_APPLESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
