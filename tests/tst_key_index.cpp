#include "core/fields.h"
#include "core/key_index.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

OptionTable TableOf(const std::vector<std::string>& keys)
{
    OptionTable table;
    for (const auto& key : keys)
        table.OptionKeys[table.OptionCount++] = key;
    return table;
}

// The number the index should give: the place of GetKey(line) among the distinct option keys
// that a line can carry, in order of first declaration, or -1.
int ExpectedKey(const std::vector<std::string>& keys, const std::string& line)
{
    std::vector<std::string> distinct;
    for (const auto& key : keys)
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end())
            distinct.push_back(key);
    const auto found = std::find(distinct.begin(), distinct.end(), GetKey(line));
    return found == distinct.end() ? -1 : static_cast<int>(found - distinct.begin());
}

// Looks the line up from a buffer of exactly its size, so that a read past its end is caught
// (by AddressSanitizer in the sanitizer build).
int Found(const KeyIndex& index, const std::string& line)
{
    const auto buffer = std::make_unique<char[]>(line.size() + 1);
    char* const start = buffer.get() + 1; // not aligned, and nothing after the line
    std::memcpy(start, line.data(), line.size());
    return index.FindKeyOf(std::string_view(start, line.size()));
}

} // namespace

class TestKeyIndex : public QObject {
    Q_OBJECT

private slots:
    void lines_against_the_key_rule_data()
    {
        QTest::addColumn<QByteArrayList>("keys");
        QTest::addColumn<QByteArray>("line");
        const QByteArrayList opt {"Opt000", "Opt001", "Opt100"};
        QTest::newRow("plain") << opt << QByteArray("Opt001=\"1\"");
        QTest::newRow("spaces around =") << opt << QByteArray("  Opt100 \t=  \"0\" ; note");
        QTest::newRow("only the key") << opt << QByteArray("Opt000");
        QTest::newRow("key then blanks, no =") << opt << QByteArray("Opt000 \t ");
        QTest::newRow("same length, same first and last byte") << opt << QByteArray("Opx000=\"1\"");
        QTest::newRow("one byte longer") << opt << QByteArray("Opt0000=\"1\"");
        QTest::newRow("one byte shorter") << opt << QByteArray("Opt00=\"1\"");
        QTest::newRow("case differs") << opt << QByteArray("opt000=\"1\"");
        QTest::newRow("blank line") << opt << QByteArray("   ");
        QTest::newRow("= first") << opt << QByteArray("=\"1\"");
        QTest::newRow("empty key declared, blank line") << QByteArrayList {"A", ""} << QByteArray(" \t");
        QTest::newRow("empty key declared, = first") << QByteArrayList {"A", ""} << QByteArray(" =\"1\"");
        QTest::newRow("empty key declared, other line") << QByteArrayList {"A", ""} << QByteArray("B=\"1\"");
        QTest::newRow("declared key with = never matches") << QByteArrayList {"K=V"} << QByteArray("K=V");
        QTest::newRow("declared key with leading blank never matches") << QByteArrayList {" A"} << QByteArray(" A=\"1\"");
        QTest::newRow("declared key with trailing blank never matches") << QByteArrayList {"A "} << QByteArray("A =\"1\"");
        QTest::newRow("a blank inside the line's key, none in the option keys")
            << opt << QByteArray("Opt0 00=\"1\"");
        QTest::newRow("the same, the option key a prefix") << QByteArrayList {"Opt0"} << QByteArray("Opt0 00=\"1\"");
        QTest::newRow("key of eight bytes, = right after") << QByteArrayList {"Opt00000"} << QByteArray("Opt00000=\"1\"");
        QTest::newRow("key of nine bytes") << QByteArrayList {"Opt000000"} << QByteArray("Opt000000 = \"1\"");
        QTest::newRow("key of sixteen bytes, one differs in the middle")
            << QByteArrayList {"Opt0000000000000"} << QByteArray("Opt0000100000000=\"1\"");
        QTest::newRow("inner blank kept") << QByteArrayList {"A B"} << QByteArray(" A B = \"1\"");
        QTest::newRow("NUL inside the key") << QByteArrayList {QByteArray("A\0B", 3)} << QByteArray("A\0B=\"1\"", 7);
        QTest::newRow("NUL after the key is trimmed") << QByteArrayList {"A"} << QByteArray("A\0=\"1\"", 6);
        QTest::newRow("same first and last eight bytes, middle differs")
            << QByteArrayList {"AAAAAAAAxBBBBBBBB", "AAAAAAAAyBBBBBBBB"} << QByteArray("AAAAAAAAyBBBBBBBB=\"1\"");
        QTest::newRow("same first and last eight bytes, middle unknown")
            << QByteArrayList {"AAAAAAAAxBBBBBBBB", "AAAAAAAAyBBBBBBBB"} << QByteArray("AAAAAAAAzBBBBBBBB=\"1\"");
        QTest::newRow("a key of 200 bytes") << QByteArrayList {"A", QByteArray(200, 'k')} << QByteArray(200, 'k') + "=\"1\"";
        QTest::newRow("200 bytes, one differs") << QByteArrayList {"A", QByteArray(200, 'k')} << QByteArray(199, 'k') + "j=\"1\"";
        QTest::newRow("line ends right after a short key") << QByteArrayList {"Ab"} << QByteArray("Ab");
        QTest::newRow("the same key twice keeps its first number") << QByteArrayList {"X", "Y", "X"} << QByteArray("X=\"1\"");
        QTest::newRow("byte above 127") << QByteArrayList {"\xc3\xa9t\xc3\xa9"} << QByteArray("\xc3\xa9t\xc3\xa9=\"1\"");
    }

    void lines_against_the_key_rule()
    {
        QFETCH(QByteArrayList, keys);
        QFETCH(QByteArray, line);
        std::vector<std::string> keyBytes;
        for (const auto& key : keys)
            keyBytes.push_back(key.toStdString());
        const KeyIndex index(TableOf(keyBytes));
        const std::string text = line.toStdString();
        QCOMPARE(Found(index, text), ExpectedKey(keyBytes, text));
    }

    // Every key length from 1 to 20 among keys that share their first letters, their length and
    // their last bytes, against every line shape a profile file holds.
    void many_similar_keys_against_every_line_shape()
    {
        std::vector<std::string> keys;
        for (int length = 1; length <= 20; ++length)
            for (const char last : {'0', '1', '9'})
                keys.push_back(std::string("Opt0000000000000000000").substr(0, length - 1) + last);
        keys.push_back("Opt0000X00000000001");
        QVERIFY(keys.size() <= OptionTable::Capacity);
        const KeyIndex index(TableOf(keys));

        std::vector<std::string> candidates = keys;
        for (const auto& key : keys) {
            candidates.push_back(key + "x");
            candidates.push_back(key.substr(0, key.size() - 1));
            candidates.push_back("x" + key.substr(1));
            std::string middle = key;
            middle[middle.size() / 2] ^= 1;
            candidates.push_back(middle);
        }
        int matches = 0;
        for (const auto& candidate : candidates)
            for (const std::string& line : {candidate, candidate + "=\"1\"", " \t" + candidate + " = \"0\" ; c",
                     candidate + "  ", candidate + "\"1\"", "=" + candidate}) {
                const int expected = ExpectedKey(keys, line);
                matches += expected >= 0;
                QVERIFY2(Found(index, line) == expected, line.c_str());
            }
        QVERIFY(matches > 200); // the sweep reaches both outcomes
    }
};

QTEST_GUILESS_MAIN(TestKeyIndex)
#include "tst_key_index.moc"
