#include "core/config.h"
#include "core/config_location.h"
#include "core/system/paths.h"
#include "core/profiles.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;
Q_DECLARE_METATYPE(Texts)

namespace {

struct NoRows : OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

// Folders named in a test row by a short word, made real under `base`.
std::string FolderFor(const std::string& base, const std::string& word)
{
    return word.empty() ? std::string() : base + "/" + word + "/";
}

Texts FoldersFor(const std::string& base, const Texts& words)
{
    Texts folders;
    for (const auto& word : words)
        folders.push_back(FolderFor(base, word));
    return folders;
}

// Restores an environment variable when the test ends.
class SavedEnvironment {
public:
    explicit SavedEnvironment(const char* name)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , value_(qgetenv(name))
    {
    }
    ~SavedEnvironment()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }
    void Set(const QByteArray& value) const
    {
        if (value.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, value);
    }

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

} // namespace

class TestConfigLocation : public QObject {
    Q_OBJECT

private slots:
    void locate_data()
    {
        // Folders: "program", "user" and "given" (the --dir folder); "-" for no --dir, and
        // an empty user folder for an environment that names none.
        QTest::addColumn<QString>("dirOption");
        QTest::addColumn<bool>("userFolderKnown");
        QTest::addColumn<Texts>("holdingConfig");
        QTest::addColumn<Texts>("holdingFolderNamedConfig");
        QTest::addColumn<QString>("expectedFolder");
        QTest::addColumn<Texts>("expectedLookedIn");
        QTest::addColumn<bool>("expectedFound");

        QTest::newRow("a portable copy: the program's folder first")
            << "-" << true << Texts{"program", "user"} << Texts{} << "program" << Texts{"program"} << true;
        QTest::newRow("an installed program: the user's folder")
            << "-" << true << Texts{"user"} << Texts{} << "user" << Texts{"program", "user"} << true;
        QTest::newRow("nowhere: the program's folder, both named")
            << "-" << true << Texts{} << Texts{} << "program" << Texts{"program", "user"} << false;
        QTest::newRow("nowhere and no home: the program's folder alone")
            << "-" << false << Texts{} << Texts{} << "program" << Texts{"program"} << false;
        QTest::newRow("a folder named config.ini is not one")
            << "-" << true << Texts{"user"} << Texts{"program"} << "user" << Texts{"program", "user"} << true;
        QTest::newRow("--dir wins over both")
            << "given" << true << Texts{"program", "user", "given"} << Texts{} << "given" << Texts{"given"} << true;
        QTest::newRow("--dir is the only place looked in")
            << "given" << true << Texts{"program", "user"} << Texts{} << "given" << Texts{"given"} << false;
    }

    void locate()
    {
        QFETCH(QString, dirOption);
        QFETCH(bool, userFolderKnown);
        QFETCH(Texts, holdingConfig);
        QFETCH(Texts, holdingFolderNamedConfig);
        QFETCH(QString, expectedFolder);
        QFETCH(Texts, expectedLookedIn);
        QFETCH(bool, expectedFound);

        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        for (const char* word : {"program", "user", "given"})
            MakeFolder(base + "/" + word);
        for (const auto& word : holdingConfig)
            WriteBytes(FolderFor(base, word) + "config.ini", "ROOT=\"P\\\"\r\n");
        for (const auto& word : holdingFolderNamedConfig)
            MakeFolder(FolderFor(base, word) + "config.ini");

        ConfigSearch search;
        search.programFolder = FolderFor(base, "program");
        search.userFolder = userFolderKnown ? FolderFor(base, "user") : std::string();
        if (dirOption != "-")
            search.dirOption = base + "/" + dirOption.toStdString(); // no separator at the end

        const ConfigLocation location = LocateConfig(search);
        QCOMPARE(location.folder, FolderFor(base, expectedFolder.toStdString()));
        QCOMPARE(location.lookedIn, FoldersFor(base, expectedLookedIn));
        QCOMPARE(location.found, expectedFound);
    }

    // The help beneath the window's start-up message: where config.ini was looked for, and on a
    // first run (no --dir) how to start.
    void firstRunHelp_data()
    {
        QTest::addColumn<QString>("dirOption");
        QTest::addColumn<bool>("configInProgramFolder");
        QTest::addColumn<Texts>("expectedLines"); // in order; "" for none (no help at all)
        QTest::addColumn<bool>("howToStart");
        QTest::newRow("found: no help") << "-" << true << Texts{""} << false;
        QTest::newRow("first run: both folders, how to start")
            << "-" << false << Texts{"config.ini was looked for in:", "  program", "  user"} << true;
        QTest::newRow("--dir: only that folder, no advice")
            << "given" << false << Texts{"config.ini was looked for in:", "  given"} << false;
    }

    void firstRunHelp()
    {
        QFETCH(QString, dirOption);
        QFETCH(bool, configInProgramFolder);
        QFETCH(Texts, expectedLines);
        QFETCH(bool, howToStart);

        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        for (const char* word : {"program", "user", "given"})
            MakeFolder(base + "/" + word);
        if (configInProgramFolder)
            WriteBytes(base + "/program/config.ini", "ROOT=\"P\\\"\r\n");
        ConfigSearch search;
        search.programFolder = FolderFor(base, "program");
        search.userFolder = FolderFor(base, "user");
        if (dirOption != "-")
            search.dirOption = FolderFor(base, dirOption.toStdString());

        const std::string help = FirstRunHelp(search, LocateConfig(search));
        std::string expected;
        for (const auto& line : expectedLines) {
            std::string shown = line;
            if (const auto at = shown.find("  "); at == 0)
                shown = "  " + FolderFor(base, shown.substr(2));
            expected += (expected.empty() ? "" : "\n") + shown;
        }
        QCOMPARE(help.substr(0, expected.size()), expected);
        QCOMPARE(help.find("To start") != std::string::npos, howToStart);
#ifndef Q_OS_WIN
        if (howToStart) {
            QVERIFY2(help.find("put a config.ini into " + search.userFolder) != std::string::npos, help.c_str());
            QVERIFY2(help.find("--dir FOLDER") != std::string::npos, help.c_str());
            QVERIFY2(help.find("/optswitch/demo") != std::string::npos, help.c_str());
        }
#endif
    }

    void userFolder_data()
    {
        QTest::addColumn<QByteArray>("configHome"); // a null value: unset
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");

        QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/cfg") << QByteArray("/home/u") << "/cfg/optswitch/";
        QTest::newRow("XDG_CONFIG_HOME with a separator") << QByteArray("/cfg/") << QByteArray("/home/u") << "/cfg/optswitch/";
        QTest::newRow("unset: ~/.config") << QByteArray() << QByteArray("/home/u") << "/home/u/.config/optswitch/";
        QTest::newRow("empty: ~/.config") << QByteArray("") << QByteArray("/home/u") << "/home/u/.config/optswitch/";
        QTest::newRow("relative, so ignored: ~/.config") << QByteArray("cfg") << QByteArray("/home/u") << "/home/u/.config/optswitch/";
        QTest::newRow("no home at all") << QByteArray() << QByteArray() << "";
    }

    void userFolder()
    {
#ifdef _WIN32
        QSKIP("the per-user folder on Windows comes from APPDATA");
#endif
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const SavedEnvironment savedConfigHome("XDG_CONFIG_HOME");
        const SavedEnvironment savedHome("HOME");
        savedConfigHome.Set(configHome);
        savedHome.Set(home);
        QCOMPARE(UserConfigFolder(), expected.toStdString());
    }

    void absolutePath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("absolute");
#ifdef _WIN32
        QTest::newRow("drive, backslash") << QByteArray("C:\\Games\\Profiles\\") << true;
        QTest::newRow("drive, slash") << QByteArray("d:/Profiles/") << true;
        QTest::newRow("UNC") << QByteArray("\\\\server\\share\\Profiles\\") << true;
        QTest::newRow("UNC with slashes") << QByteArray("//server/share/") << true;
        QTest::newRow("one backslash: below the folder") << QByteArray("\\Profiles\\") << false;
#else
        QTest::newRow("slash") << QByteArray("/srv/Profiles/") << true;
        QTest::newRow("backslash: below the folder") << QByteArray("\\Profiles\\") << false;
        QTest::newRow("drive letter: below the folder") << QByteArray("C:\\Profiles\\") << false;
#endif
        QTest::newRow("relative") << QByteArray("Profiles\\") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void absolutePath()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, absolute);
        QCOMPARE(IsAbsolutePath(path.toStdString()), absolute);
    }

    // A ROOT elsewhere on the disk is used as it stands: its profiles are listed, read and saved
    // there; a relative ROOT stays below the configuration's folder.
    void absoluteRootHoldsTheProfiles()
    {
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        const std::string app = base + "/app/";
        const std::string elsewhere = base + "/elsewhere/Profiles/";
        MakeFolder(app);
        MakeFolder(app + "Profiles/Near");
        WriteBytes(app + "Profiles/Near/Near.PLR", "Sound=\"0\"\r\n");
        MakeFolder(elsewhere + "Far");
        WriteBytes(elsewhere + "Far/Far.PLR", "Sound=\"1\"\nOther=\"x\"\n");

        for (const auto& [root, profile] : {std::pair {elsewhere, std::string("Far")}, std::pair {std::string("Profiles\\"), std::string("Near")}}) {
            WriteBytes(app + "config.ini", "ROOT=\"" + root + "\"\r\nOPTION=\"Sound,Hang\"\r\n");
            Configuration config;
            LoadConfiguration(config, app);
            NoRows rows;
            ScanConfiguration(config, rows);
            QCOMPARE(ListProfiles(config), Texts{profile});
            OptionStateList states(1);
            ApplyProfile(config, profile, states);
            QCOMPARE(states.StateOf(0), profile == "Far" ? OptionStateList::State::On : OptionStateList::State::Off);
        }

        WriteBytes(app + "config.ini", "ROOT=\"" + elsewhere + "\"\r\nOPTION=\"Sound,Hang\"\r\n");
        Configuration config;
        LoadConfiguration(config, app);
        NoRows rows;
        ScanConfiguration(config, rows);
        QCOMPARE(ProfileFilePath(config, "Far"), elsewhere + "Far/Far.PLR");
        OptionStateList states(1);
        states.SetOff(0);
        SaveProfile(config, "Far", states);
        QCOMPARE(ReadBytes(elsewhere + "Far/Far.PLR"), std::string("Sound=\"0\"\r\nOther=\"x\"\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestConfigLocation)
#include "tst_config_location.moc"
