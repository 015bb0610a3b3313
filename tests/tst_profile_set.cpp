#include "child_process.h"
#include "expect_error.h"
#include "core/fields.h"
#include "literal_rules.h"
#include "core/lines/line_list.h"
#include "core/profile_set.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace optswitch;
using namespace testfiles;

using Texts = std::vector<std::string>;

namespace {

OptionTable TableOf(const Texts& keys)
{
    OptionTable table;
    for (const auto& key : keys)
        table.OptionKeys[table.OptionCount++] = key;
    return table;
}

std::string Joined(const LineList& lines, const std::string& lineBreak = "\r\n")
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + lineBreak;
    return bytes;
}

// What the file should hold after the changes, by the literal rules: apply into fresh states, set
// every slot of each changed key, save.
std::string LiteralSet(const LineList& lines, const OptionTable& table, const std::vector<KeyChange>& changes)
{
    OptionStateList states(table.OptionCount);
    LiteralApply(lines, table, states);
    for (const auto& change : changes)
        for (int slot = 0; slot < table.OptionCount; ++slot)
            if (table.OptionKeys[slot] == change.key) {
                if (change.on)
                    states.SetOn(slot);
                else
                    states.SetOff(slot);
            }
    return Joined(LiteralSave(lines, table, states));
}

// The changed keys that no line carries, in the order given, each once.
Texts LiteralMissing(const LineList& lines, const std::vector<KeyChange>& changes)
{
    Texts missing;
    for (const auto& change : changes) {
        bool hasLine = false;
        for (const auto& line : lines)
            hasLine = hasLine || GetKey(line) == change.key;
        if (!hasLine && std::find(missing.begin(), missing.end(), change.key) == missing.end())
            missing.push_back(change.key);
    }
    return missing;
}

ino_t InodeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

} // namespace

class TestProfileSet : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

private slots:
    // Random files against random tables and changes, with keys shared by slots and keys on
    // several lines with different values: the file comes out as apply, change, save leaves it by
    // the literal rules, or, when a changed key has no line, untouched and the key is reported.
    void agreesWithApplyChangeSave()
    {
        std::mt19937 random(2024);
        const Texts keyPool {"A", "B", "Opt000", "Opt001", " A", "a", "Long Key Name 1", ""};
        const Texts shapes {"=\"1\"", "=\"0\"", "=\"\"", "=\"1", "", "  =  \"1\" ; c", "=\" 1\"", " = \"0\" ; c"};
        const Texts breaks {"\r\n", "\n", "\r"};
        int written = 0, refused = 0;
        for (int round = 0; round < 400; ++round) {
            Texts keys;
            const int optionCount = 1 + static_cast<int>(random() % 5);
            for (int i = 0; i < optionCount; ++i)
                keys.push_back(keyPool[random() % keyPool.size()]);
            const OptionTable table = TableOf(keys);

            LineList lines;
            const int lineCount = static_cast<int>(random() % 12);
            for (int i = 0; i < lineCount; ++i)
                lines.push_back(std::string(random() % 2, ' ') + keyPool[random() % keyPool.size()] + shapes[random() % shapes.size()]);
            std::vector<KeyChange> changes;
            const int changeCount = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changeCount; ++i)
                changes.push_back({keys[random() % keys.size()], random() % 2 == 0});

            const std::string path = Path("p" + std::to_string(round) + ".PLR");
            const std::string before = Joined(lines, breaks[random() % breaks.size()]);
            WriteBytes(path, before);
            const ino_t inode = InodeOf(path);

            const Texts missing = SetProfileFileKeys(path, table, changes);
            QCOMPARE(missing, LiteralMissing(lines, changes));
            if (missing.empty()) {
                QCOMPARE(ReadBytes(path), LiteralSet(lines, table, changes));
                ++written;
            } else {
                QCOMPARE(ReadBytes(path), before);
                QCOMPARE(InodeOf(path), inode);
                ++refused;
            }
        }
        QCOMPARE(FolderEntries(dir_.path().toStdString()).size(), std::size_t(400)); // nothing left beside them
        QVERIFY(written > 100 && refused > 50);
    }

    void cases_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("missing");
        const std::string crlf = "\r\n";
        // Options: A, B, and C twice. Changes: A on.
        QTest::newRow("only the changed key and the other option lines are rewritten")
            << QByteArray("; head\nA = \"0\" ; c\nOther = \"1\"\nB=\"1\"\r\nC=\"2\"") << QByteArray("; head\r\nA=\"1\"\r\nOther = \"1\"\r\nB=\"1\"\r\nC=\"0\"\r\n")
            << QByteArray("");
        QTest::newRow("a changed key on several lines takes the new state on each")
            << QByteArray("A=\"0\"\nB=\"0\"\nA=\"1\"\nA") << QByteArray("A=\"1\"\r\nB=\"0\"\r\nA=\"1\"\r\nA=\"1\"\r\n") << QByteArray("");
        QTest::newRow("an unchanged key on lines that disagree takes its last line's value on each")
            << QByteArray("B=\"1\"\nA=\"0\"\nB=\"0\"\nB=\"1\"") << QByteArray("B=\"1\"\r\nA=\"1\"\r\nB=\"1\"\r\nB=\"1\"\r\n") << QByteArray("");
        QTest::newRow("the same, last line off")
            << QByteArray("B=\"1\"\nA=\"0\"\nB=\" 1\"") << QByteArray("B=\"0\"\r\nA=\"1\"\r\nB=\"0\"\r\n") << QByteArray("");
        QTest::newRow("a changed key without a line: nothing written")
            << QByteArray("B=\"1\"\nOther") << QByteArray("B=\"1\"\nOther") << QByteArray("A");
        QTest::newRow("a line that differs in case or by a space inside is no line of the key")
            << QByteArray("a=\"1\"\nA B=\"1\"") << QByteArray("a=\"1\"\nA B=\"1\"") << QByteArray("A");
        QTest::newRow("empty file: nothing written") << QByteArray("") << QByteArray("") << QByteArray("A");
    }

    void cases()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, missing);
        const std::string path = Path("case.PLR");
        WriteBytes(path, before.toStdString());
        const Texts reported = SetProfileFileKeys(path, TableOf({"A", "B", "C", "C"}), {{"A", true}});
        QCOMPARE(reported, missing.isEmpty() ? Texts {} : Texts {missing.toStdString()});
        QCOMPARE(QByteArray::fromStdString(ReadBytes(path)), after);
    }

    void several_missing_keys_are_reported_once_each_in_order()
    {
        const std::string path = Path("several.PLR");
        WriteBytes(path, "B=\"0\"\n");
        const Texts reported
            = SetProfileFileKeys(path, TableOf({"A", "B", "C"}), {{"C", true}, {"B", true}, {"A", false}, {"C", false}});
        QCOMPARE(reported, (Texts {"C", "A"}));
        QCOMPARE(ReadBytes(path), std::string("B=\"0\"\n"));
    }

    void errors()
    {
        const std::string path = Path("errors.PLR");
        WriteBytes(path, "A=\"0\"\n");
        ExpectError([&] { SetProfileFileKeys(path, TableOf({"A"}), {{"B", true}}); }, "Unknown option \"B\"");
        ExpectError([&] { SetProfileFileKeys(Path("absent.PLR"), TableOf({"A"}), {{"A", true}}); },
            "Cannot open file \"" + Path("absent.PLR") + "\". No such file or directory");
        QCOMPARE(ReadBytes(path), std::string("A=\"0\"\n"));
        QVERIFY(!Exists(Path("absent.PLR")));
    }

    // A file larger than the reader's buffer, with option lines on both sides of buffer ends and
    // a key that disagrees with itself across them.
    void largeFile()
    {
        LineList lines;
        for (int i = 0; i < 60000; ++i)
            lines.push_back(i % 997 == 0 ? "A = \"0\"" : i % 1999 == 0 ? (i % 2 ? "B=\"1\"" : "B=\"0\"") : "Ab" + std::to_string(i) + "=\"x\"");
        const std::string path = Path("large.PLR");
        WriteBytes(path, Joined(lines, "\n"));
        const OptionTable table = TableOf({"A", "B"});
        QVERIFY(SetProfileFileKeys(path, table, {{"A", true}}).empty());
        QVERIFY(ReadBytes(path) == LiteralSet(lines, table, {{"A", true}}));
    }

    // A folder that cannot take a temporary file, with writable files in it: the set writes in
    // place, with the same result, and still writes nothing when a changed key has no line. Run
    // as an ordinary user, since the superuser ignores the folder's permissions.
    void readOnlyFolder()
    {
        QTemporaryDir folder;
        const std::string base = folder.path().toStdString();
        const std::string changed = base + "/changed.PLR", refused = base + "/refused.PLR";
        const LineList lines {"B=\"1\"", "A = \"0\" ; c", "B=\"0\"", "B=\"1\"", "other"};
        WriteBytes(changed, Joined(lines, "\n"));
        WriteBytes(refused, "B=\"1\"\n");
        const ino_t inode = InodeOf(changed);
        // The side files of an in-place save go to the user's own state folder.
        QTemporaryDir stateHome;
        const std::string state = stateHome.path().toStdString();
        for (const auto& path : {base, changed, refused, state})
            QVERIFY(::chown(path.c_str(), childprocess::NobodyId, childprocess::NobodyId) == 0 || ::geteuid() != 0);
        const OptionTable table = TableOf({"A", "B"});
        const auto outcome = childprocess::Run([&](const auto& say) {
            if (::geteuid() == 0 && (::setgid(childprocess::NobodyId) != 0 || ::setuid(childprocess::NobodyId) != 0))
                return 2;
            if (::chmod(base.c_str(), 0555) != 0 || ::setenv("XDG_STATE_HOME", state.c_str(), 1) != 0)
                return 3;
            if (!SetProfileFileKeys(changed, table, {{"A", true}}).empty())
                return 4;
            for (const auto& key : SetProfileFileKeys(refused, table, {{"A", true}}))
                say(key);
            return 0;
        });
        ::chmod(base.c_str(), 0755);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.output, std::string("A"));
        QCOMPARE(ReadBytes(changed), LiteralSet(lines, table, {{"A", true}}));
        QCOMPARE(InodeOf(changed), inode);
        QCOMPARE(ReadBytes(refused), std::string("B=\"1\"\n"));
        QCOMPARE(FolderEntries(base), (Texts {"changed.PLR", "refused.PLR"}));
        QCOMPARE(FolderEntries(state + "/optswitch"), Texts {}); // no journal or side file is left
    }
};

QTEST_GUILESS_MAIN(TestProfileSet)
#include "tst_profile_set.moc"
