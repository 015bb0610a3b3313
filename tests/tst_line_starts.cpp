#include "core/lines/line_reader.h"
#include "core/lines/line_starts.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

KeyStartBytes StartsOf(const std::string& bytes)
{
    KeyStartBytes starts;
    for (const char c : bytes)
        starts.Add(static_cast<unsigned char>(c));
    return starts;
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The places to look at, found the plainest way: line by line.
std::vector<std::uint32_t> Expected(const std::string& bytes, const KeyStartBytes& starts)
{
    std::vector<std::uint32_t> places;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !IsBreak(bytes[i]))
            continue;
        if (lineStart < i) { // a line with bytes: its first byte after the leading bytes <= 32
            std::size_t first = lineStart;
            while (first < i && static_cast<unsigned char>(bytes[first]) <= 32)
                ++first;
            if (first == bytes.size() || (first < i && starts.Has(static_cast<unsigned char>(bytes[first]))))
                places.push_back(static_cast<std::uint32_t>(lineStart));
        }
        if (i < bytes.size()) {
            const bool lone = bytes[i] == '\n' ? i == 0 || bytes[i - 1] != '\r' : i + 1 == bytes.size() || bytes[i + 1] != '\n';
            if (lone)
                places.push_back(static_cast<std::uint32_t>(i));
        }
        lineStart = i + 1;
    }
    return places;
}

struct NamedFinder {
    const char* name;
    line_starts::Finder find;
};

std::vector<NamedFinder> Finders()
{
    std::vector<NamedFinder> finders {{"bytewise", line_starts::Bytewise}, {"chosen", FindLinesToLookAt}};
    if (line_starts::Sse2())
        finders.push_back({"SSE2", line_starts::Sse2()});
    if (line_starts::Avx2())
        finders.push_back({"AVX2", line_starts::Avx2()});
    return finders;
}

// Checks every finder on `bytes` at several alignments, with bytes after the end that must not
// count; returns what failed, or nothing.
QString Disagreement(const std::string& bytes, const KeyStartBytes& starts, const QString& what)
{
    const auto expected = Expected(bytes, starts);
    for (const auto& finder : Finders())
        for (std::size_t shift = 0; shift < 40; shift += 13) {
            std::string buffer(shift, '\r');
            buffer += bytes;
            buffer += "\nKKKK\r\n\r\r";
            std::vector<std::uint32_t> found(bytes.size() + 1, 0xFFFFFFFF);
            found.resize(finder.find(buffer.data() + shift, bytes.size(), starts, found.data()));
            if (found != expected)
                return QStringLiteral("%1 finder, alignment %2: %3").arg(finder.name).arg(shift).arg(what);
        }
    return {};
}

#define CHECK_ALL(bytes, starts, what)                              \
    do {                                                            \
        const QString failed = Disagreement(bytes, starts, what); \
        QVERIFY2(failed.isEmpty(), qPrintable(failed));             \
    } while (false)

std::string Random(std::uint32_t seed, std::size_t size, const std::string& alphabet)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += alphabet[(seed >> 16) % alphabet.size()];
    }
    return bytes;
}

} // namespace

class TestLineStarts : public QObject {
    Q_OBJECT

private slots:
    void lines_and_lone_breaks_at_every_offset_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("keyStarts");
        QTest::newRow("key start first") << QByteArray("Kx=1") << QByteArray("K");
        QTest::newRow("other first byte") << QByteArray("Lx=1") << QByteArray("K");
        QTest::newRow("after spaces") << QByteArray("  Kx") << QByteArray("K");
        QTest::newRow("after tabs") << QByteArray("\t\tKx") << QByteArray("K");
        QTest::newRow("after control bytes") << QByteArray("\x01\x1f\x0b\x0cK", 5) << QByteArray("K");
        QTest::newRow("after NUL and other bytes below 33") << QByteArray("\0 \x10K=0", 6) << QByteArray("K");
        QTest::newRow("other byte after tabs") << QByteArray("\t\tLx") << QByteArray("K");
        QTest::newRow("blanks only") << QByteArray(" \t\x01", 3) << QByteArray("K");
        QTest::newRow("byte from 128 that starts a key") << QByteArray("\xc3\xa9t=1") << QByteArray("\xc3");
        QTest::newRow("byte from 128 that does not") << QByteArray("\xc3\xa9t=1") << QByteArray("K");
        QTest::newRow("several start bytes, the last") << QByteArray("zed") << QByteArray("Aaz~!");
        QTest::newRow("key starting with a control byte") << QByteArray("\x7f=1") << QByteArray("\x7f");
        QTest::newRow("no key start bytes") << QByteArray("K=1") << QByteArray("");
    }

    void lines_and_lone_breaks_at_every_offset()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, keyStarts);
        const KeyStartBytes starts = StartsOf(keyStarts.toStdString());
        const std::string text(line.constData(), static_cast<std::size_t>(line.size()));
        for (const char* lineBreak : {"\r\n", "\n", "\r"})
            for (std::size_t before = 0; before < 70; ++before) {
                std::string lines; // whole lines before the one of the row
                while (lines.size() < before)
                    lines += "ab\r\n";
                lines.resize(before);
                if (before >= 2)
                    lines.replace(before - 2, 2, "\r\n");
                for (const auto& bytes : {lines + text + lineBreak + "rest\r\n", lines + text, lines + text + lineBreak})
                    CHECK_ALL(bytes, starts, QStringLiteral("%1 bytes before, break %2").arg(before).arg(std::strlen(lineBreak)));
            }
    }

    void random_bytes_rich_in_breaks_and_blanks()
    {
        const std::string alphabet = std::string("\r\n \tK\x01\x80L=\r\nKa", 14);
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
            CHECK_ALL(Random(seed, 1 + seed * 7, alphabet), StartsOf("K"), QStringLiteral("seed %1").arg(seed));
        CHECK_ALL(Random(7, 200000, alphabet), StartsOf("K\x80"), QStringLiteral("200,000 bytes"));
    }

    // The reader hands on every byte once, in order: blocks of whole CR LF lines none of which may
    // hold a key, and every other line on its own; across its buffer's edges, in files where such
    // lines are rare and where they are most lines (read line by line then).
    void reader_hands_on_blocks_and_lines_data()
    {
        QTest::addColumn<QByteArray>("alphabet");
        QTest::newRow("key lines rare") << QByteArray("abcdefghijklmnopqrstuvwxyz=\"01 \t\r\n\r\n\r\n\r\n");
        QTest::newRow("key lines most") << QByteArray("KKKKKKKKKKKKKKKKKKK=\"01 \t\r\n\r\n\n\r");
        QTest::newRow("long lines, lone breaks") << QByteArray("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz K\n\r");
    }

    void reader_hands_on_blocks_and_lines()
    {
        QFETCH(QByteArray, alphabet);
        QTemporaryDir folder;
        const std::string path = folder.filePath("P.PLR").toStdString();
        const KeyStartBytes starts = StartsOf("K");
        for (const std::size_t size : {std::size_t(0), std::size_t(5), LineReader::BufferSize - 1, 20 * LineReader::BufferSize + 17}) {
            const std::string bytes = Random(static_cast<std::uint32_t>(size) + 3, size, alphabet.toStdString());
            testfiles::WriteBytes(path, bytes);
            std::vector<std::string> expectedLines;
            LineReader(path).ForEachLine([&](std::string_view line) { expectedLines.emplace_back(line); });

            std::vector<std::string> lines;
            std::string rebuilt; // every line with CR LF, as a rewrite writes it
            LineReader reader(path);
            reader.ForEachLineOrBlock(
                &starts,
                [&](std::string_view line, std::string_view) {
                    lines.emplace_back(line);
                    rebuilt.append(line).append("\r\n");
                },
                [&](std::string_view block) {
                    QVERIFY(block.size() >= 2 && block.substr(block.size() - 2) == "\r\n");
                    std::size_t at = 0;
                    while (at < block.size()) {
                        const std::size_t end = block.find_first_of("\r\n", at);
                        QVERIFY(block.substr(end, 2) == "\r\n"); // only CR LF breaks in a block
                        const std::string_view line = block.substr(at, end - at);
                        std::size_t first = 0;
                        while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
                            ++first;
                        QVERIFY(first == line.size() || !starts.Has(static_cast<unsigned char>(line[first])));
                        lines.emplace_back(line);
                        at = end + 2;
                    }
                    rebuilt.append(block);
                },
                [] {});
            QCOMPARE(lines, expectedLines);
            std::string expected;
            for (const auto& line : expectedLines)
                expected.append(line).append("\r\n");
            QVERIFY(rebuilt == expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineStarts)
#include "tst_line_starts.moc"
