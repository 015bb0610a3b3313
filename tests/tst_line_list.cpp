#include "child_process.h"
#include "expect_error.h"
#include "core/system/errors.h"
#include "core/lines/line_list.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace optswitch;
using namespace testfiles;

Q_DECLARE_METATYPE(LineList)

namespace {

std::string Repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

class TestLineList : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LineList>("lines");
        const std::size_t buffer = 64 * 1024;

        QTest::newRow("empty file") << QByteArray("") << LineList{};
        QTest::newRow("one line without break") << QByteArray("a") << LineList{"a"};
        QTest::newRow("final LF adds no line") << QByteArray("a\n") << LineList{"a"};
        QTest::newRow("final CR LF adds no line") << QByteArray("a\r\n") << LineList{"a"};
        QTest::newRow("final CR adds no line") << QByteArray("a\r") << LineList{"a"};
        QTest::newRow("blank line before the end") << QByteArray("a\n\n") << LineList{"a", ""};
        QTest::newRow("mixed breaks") << QByteArray("a\r\nb\rc\nd") << LineList{"a", "b", "c", "d"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << LineList{"a", "", "b"};
        QTest::newRow("CR CR is two breaks") << QByteArray("a\r\rb") << LineList{"a", "", "b"};
        QTest::newRow("only CRs") << QByteArray("\r\r\r") << LineList{"", "", ""};
        QTest::newRow("only a CR LF") << QByteArray("\r\n") << LineList{""};
        QTest::newRow("NUL is kept with what follows") << QByteArray("a\0b\nc\0", 6)
                                                       << LineList{std::string("a\0b", 3), std::string("c\0", 2)};
        QTest::newRow("CR LF split across the buffer")
            << Bytes(Repeat('x', buffer - 1) + "\r\ny") << LineList{Repeat('x', buffer - 1), "y"};
        QTest::newRow("lone CR at the buffer's end")
            << Bytes(Repeat('x', buffer - 1) + "\rz") << LineList{Repeat('x', buffer - 1), "z"};
        QTest::newRow("line across several buffers")
            << Bytes("a\n" + Repeat('y', 3 * buffer + 7) + "\nb") << LineList{"a", Repeat('y', 3 * buffer + 7), "b"};
        QTest::newRow("break right at the buffer's end")
            << Bytes(Repeat('x', buffer - 1) + "\n" + "q") << LineList{Repeat('x', buffer - 1), "q"};
    }

    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LineList, lines);
        const std::string path = Path("load.txt");
        WriteBytes(path, bytes.toStdString());
        QCOMPARE(LoadLineList(path), lines);
    }

    void loadErrors()
    {
        ExpectError([&] { LoadLineList(Path("missing.txt")); },
            "Cannot open file \"" + Path("missing.txt") + "\". No such file or directory");
        MakeFolder(Path("a-folder"));
        ExpectError([&] { LoadLineList(Path("a-folder")); }, "Cannot open file \"" + Path("a-folder") + "\". Is a directory");
    }

    void save_data()
    {
        QTest::addColumn<LineList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no lines") << LineList{} << QByteArray("");
        QTest::newRow("every line ends in CR LF") << LineList{"a", "", "b"} << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("bytes pass unchanged") << LineList{std::string("\xff\0\x01", 3)} << QByteArray("\xff\0\x01\r\n", 5);
    }

    void save()
    {
        QFETCH(LineList, lines);
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString() + "/save.txt";
        WriteBytes(path, "old content that is longer than the new one\n");
        SaveLineList(path, lines);
        QCOMPARE(Bytes(ReadBytes(path)), bytes);
        QCOMPARE(FolderEntries(folder.path().toStdString()), std::vector<std::string>{"save.txt"});
    }

    void saveKeepsPermissionBits_data()
    {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("0600") << 0600u;
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0755") << 0755u;
    }

    void saveKeepsPermissionBits()
    {
        QFETCH(unsigned, mode);
        const std::string path = Path("mode.txt");
        WriteBytes(path, "x\n");
        ::chmod(path.c_str(), mode);
        SaveLineList(path, {"y"});
        QCOMPARE(ModeOf(path), mode);
        QCOMPARE(Bytes(ReadBytes(path)), QByteArray("y\r\n"));
    }

    void saveThroughSymlinkKeepsTheLink()
    {
        QTemporaryDir folder;
        const std::string base = folder.path().toStdString();
        MakeFolder(base + "/real");
        WriteBytes(base + "/real/target.txt", "old\n");
        QVERIFY(::symlink("real/target.txt", (base + "/link.txt").c_str()) == 0);
        SaveLineList(base + "/link.txt", {"new"});
        QVERIFY(QFileInfo(QString::fromStdString(base + "/link.txt")).isSymLink());
        QCOMPARE(Bytes(ReadBytes(base + "/real/target.txt")), QByteArray("new\r\n"));
        QCOMPARE(FolderEntries(base + "/real"), std::vector<std::string>{"target.txt"});
    }

    void readOnlyFileIsRefused()
    {
        const std::string path = Path("readonly.txt");
        WriteBytes(path, "keep me\n");
        ::chmod(path.c_str(), 0444);
        ExpectError([&] { SaveLineList(path, {"lost"}); }, "Cannot create file \"" + path + "\". Permission denied");
        QCOMPARE(Bytes(ReadBytes(path)), QByteArray("keep me\n"));
    }

    void folderInPlaceOfFileIsRefused()
    {
        MakeFolder(Path("not-a-file"));
        ExpectError([&] { SaveLineList(Path("not-a-file"), {"x"}); },
            "Cannot create file \"" + Path("not-a-file") + "\". Is a directory");
    }

    void missingFolderIsACreateError()
    {
        const std::string path = Path("no-such-folder/file.txt");
        try {
            SaveLineList(path, {"x"});
            QFAIL("saved into a missing folder");
        } catch (const Error& error) {
            QVERIFY2(QByteArray(error.what()).startsWith(Bytes("Cannot create file \"" + path + "\". ")), error.what());
        }
    }

    // The disk fills part-way through the write: the save fails and the old file stays whole.
    void failedWriteLeavesOldFile()
    {
        QTemporaryDir folder;
        const std::string base = folder.path().toStdString();
        const std::string path = base + "/big.txt";
        const std::string old = "the old content\r\n";
        WriteBytes(path, old);
        const auto outcome = childprocess::Run([&](const auto& say) {
            const rlimit limit { 100000, 100000 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                SaveLineList(path, LineList(10000, std::string(100, 'n')));
            } catch (const Error& error) {
                say(Describe(error));
                return 0;
            }
            return 1;
        });
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.output, "Stream write error (" + path + ": File too large)");
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(FolderEntries(base), std::vector<std::string>{"big.txt"});
    }

    // A folder that cannot take a temporary file: a writable file in it is written in place,
    // a new file cannot be made. Run as an ordinary user, since the superuser ignores both.
    void readOnlyFolder()
    {
        QTemporaryDir folder;
        const std::string base = folder.path().toStdString();
        const std::string path = base + "/file.txt";
        WriteBytes(path, "old\n");
        QVERIFY(::chown(base.c_str(), childprocess::NobodyId, childprocess::NobodyId) == 0 || ::geteuid() != 0);
        QVERIFY(::chown(path.c_str(), childprocess::NobodyId, childprocess::NobodyId) == 0 || ::geteuid() != 0);
        const auto outcome = childprocess::Run([&](const auto& say) {
            if (::geteuid() == 0 && (::setgid(childprocess::NobodyId) != 0 || ::setuid(childprocess::NobodyId) != 0))
                return 2;
            if (::chmod(base.c_str(), 0555) != 0)
                return 3;
            SaveLineList(path, {"new", "lines"});
            try {
                SaveLineList(base + "/new.txt", {"x"});
            } catch (const Error& error) {
                say(error.what());
            }
            return 0;
        });
        ::chmod(base.c_str(), 0755);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(Bytes(ReadBytes(path)), QByteArray("new\r\nlines\r\n"));
        QVERIFY2(QByteArray::fromStdString(outcome.output).startsWith(Bytes("Cannot create file \"" + base + "/new.txt\". ")),
            outcome.output.c_str());
        QCOMPARE(FolderEntries(base), std::vector<std::string>{"file.txt"});
    }
};

QTEST_APPLESS_MAIN(TestLineList)
#include "tst_line_list.moc"
