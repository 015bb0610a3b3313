#include "core/config.h"
#include "core/system/errors.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;
Q_DECLARE_METATYPE(Texts)

namespace {

// Records the rows the scan asks for, with the table as it stood when each was asked.
struct RecordedRows : OptionRowFactory {
    const OptionTable* table = nullptr;
    Texts captions;
    std::vector<int> slotNumbers;
    std::vector<int> countWhenCreated;
    void CreateRow(int slot, const std::string& caption) override
    {
        slotNumbers.push_back(slot);
        captions.push_back(caption);
        countWhenCreated.push_back(table->OptionCount);
    }
};

Texts KeysOf(const OptionTable& table)
{
    return Texts(table.OptionKeys.begin(), table.OptionKeys.begin() + table.OptionCount);
}

} // namespace

class TestConfig : public QObject {
    Q_OBJECT

private slots:
    void scan_data()
    {
        QTest::addColumn<QByteArray>("configIni");
        QTest::addColumn<QByteArray>("rootDir");
        QTest::addColumn<Texts>("keys");
        QTest::addColumn<Texts>("captions");
        QTest::addColumn<Texts>("optionNames");

        QTest::newRow("root and two options")
            << QByteArray("ROOT=\"Profiles\\\"\r\nOPTION=\"AutoSave,Automatikus ment\xe9s\"\r\nOPTION=\"Sound,Hang\"\r\n")
            << QByteArray("Profiles\\") << Texts{"AutoSave", "Sound"}
            << Texts{"Automatikus ment\xe9s (AutoSave)", "Hang (Sound)"}
            << Texts{"AutoSave,Automatikus ment\xe9s", "Sound,Hang"};
        QTest::newRow("no ROOT line leaves the root empty")
            << QByteArray("OPTION=\"A,B\"") << QByteArray("") << Texts{"A"} << Texts{"B (A)"} << Texts{"A,B"};
        QTest::newRow("the last ROOT wins")
            << QByteArray("ROOT=\"one\\\"\nROOT=\"two\\\"\n") << QByteArray("two\\") << Texts{} << Texts{} << Texts{};
        QTest::newRow("OPTION before ROOT")
            << QByteArray("OPTION=\"A,B\"\nROOT=\"r\\\"") << QByteArray("r\\") << Texts{"A"} << Texts{"B (A)"} << Texts{"A,B"};
        QTest::newRow("duplicate keys make two slots")
            << QByteArray("OPTION=\"A,first\"\nOPTION=\"A,second\"") << QByteArray("") << Texts{"A", "A"}
            << Texts{"first (A)", "second (A)"} << Texts{"A,first", "A,second"};
        QTest::newRow("other keys, cases and lines are ignored")
            << QByteArray("[section]\n; OPTION=\"X,Y\"\nroot=\"no\"\nOption=\"X,Y\"\nROOTS=\"no\"\nMY OPTION=\"X,Y\"\n\nOPTIONS=\"X,Y\"")
            << QByteArray("") << Texts{} << Texts{} << Texts{};
        QTest::newRow("spaces around the key do not matter, inside quotes they do")
            << QByteArray("  ROOT  =  \" sp \"\n\tOPTION = \" K , Cap \"") << QByteArray(" sp ") << Texts{" K "}
            << Texts{" Cap  ( K )"} << Texts{" K , Cap "};
        QTest::newRow("option without comma")
            << QByteArray("OPTION=\"Key\"") << QByteArray("") << Texts{"Key\""} << Texts{" (Key\")"} << Texts{"Key"};
        QTest::newRow("ROOT without quotes is empty") << QByteArray("ROOT=Profiles") << QByteArray("") << Texts{} << Texts{} << Texts{};
    }

    void scan()
    {
        QFETCH(QByteArray, configIni);
        QFETCH(QByteArray, rootDir);
        QFETCH(Texts, keys);
        QFETCH(Texts, captions);
        QFETCH(Texts, optionNames);

        QTemporaryDir dir;
        const std::string appDir = dir.path().toStdString() + "/";
        WriteBytes(appDir + "config.ini", configIni.toStdString());
        Configuration config;
        LoadConfiguration(config, appDir);
        RecordedRows rows;
        rows.table = &config.Options;
        ScanConfiguration(config, rows);

        QCOMPARE(config.AppDir, appDir);
        QCOMPARE(QByteArray::fromStdString(config.RootDir), rootDir);
        QCOMPARE(KeysOf(config.Options), keys);
        QCOMPARE(rows.captions, captions);
        QCOMPARE(config.OptionNames, optionNames);
        for (std::size_t i = 0; i < rows.slotNumbers.size(); ++i) {
            QCOMPARE(rows.slotNumbers[i], static_cast<int>(i));
            QCOMPARE(rows.countWhenCreated[i], static_cast<int>(i)); // each row is built as its line is read
        }
    }

    void optionsBeyondCapacityAreIgnored()
    {
        QTemporaryDir dir;
        const std::string appDir = dir.path().toStdString() + "/";
        std::string configIni;
        for (int i = 0; i < 10000; ++i)
            configIni += "OPTION=\"K" + std::to_string(i) + ",Caption\"\n";
        configIni += "ROOT=\"after\\\"\n";
        WriteBytes(appDir + "config.ini", configIni);
        Configuration config;
        LoadConfiguration(config, appDir);
        RecordedRows rows;
        rows.table = &config.Options;
        ScanConfiguration(config, rows);
        QCOMPARE(config.Options.OptionCount, 101);
        QCOMPARE(config.Options.OptionKeys[100], std::string("K100"));
        QCOMPARE(rows.captions.size(), std::size_t(101));
        QCOMPARE(config.OptionNames.size(), std::size_t(101));
        QCOMPARE(config.RootDir, std::string("after\\"));
    }

    void missingConfigIsTheOpenError()
    {
        QTemporaryDir dir;
        const std::string appDir = dir.path().toStdString() + "/";
        Configuration config;
        try {
            LoadConfiguration(config, appDir);
            QFAIL("loaded a missing config.ini");
        } catch (const Error& error) {
            QCOMPARE(QByteArray(error.what()),
                QByteArray::fromStdString("Cannot open file \"" + appDir + "config.ini\". No such file or directory"));
        }
    }
};

QTEST_APPLESS_MAIN(TestConfig)
#include "tst_config.moc"
