#include "core/lines/line_breaks.h"

#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

using namespace optswitch;

#define CHECK_ALL(bytes, what)                          \
    do {                                                \
        const QString failed = Disagreement(bytes, what); \
        QVERIFY2(failed.isEmpty(), qPrintable(failed)); \
    } while (false)

namespace {

// The offsets of CR and LF, found the plainest way there is.
std::vector<std::uint32_t> Expected(const std::string& bytes)
{
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n')
            offsets.push_back(static_cast<std::uint32_t>(i));
    return offsets;
}

std::vector<std::uint32_t> Found(line_breaks::Finder find, const char* data, std::size_t size)
{
    std::vector<std::uint32_t> offsets(size + 1, 0xFFFFFFFF);
    offsets.resize(find(data, size, offsets.data()));
    return offsets;
}

struct NamedFinder {
    const char* name;
    line_breaks::Finder find;
};

// Every finder, through the entry the line reader uses too; those the processor lacks are left out.
std::vector<NamedFinder> Finders()
{
    std::vector<NamedFinder> finders {{"bytewise", line_breaks::Bytewise}, {"chosen", FindLineBreaks}};
    if (line_breaks::Sse2())
        finders.push_back({"SSE2", line_breaks::Sse2()});
    if (line_breaks::Avx2())
        finders.push_back({"AVX2", line_breaks::Avx2()});
    return finders;
}

// Filler bytes near CR and LF in value, and with the top bit set over them, none of which is a break.
const std::string Filler = std::string("x\x0c\x0e\x8a\x8d\x0b\x09 ", 8);

} // namespace

class TestLineBreaks : public QObject {
    Q_OBJECT

private:
    // Checks every finder on `bytes`, placed at several alignments in a larger buffer; returns what
    // failed, or nothing.
    static QString Disagreement(const std::string& bytes, const QString& what)
    {
        const auto expected = Expected(bytes);
        for (const auto& finder : Finders())
            for (std::size_t shift = 0; shift < 32; shift += 7) {
                std::string buffer(shift, '\n');
                buffer += bytes;
                buffer += std::string(40, '\r'); // breaks just past the end must not be found
                const auto found = Found(finder.find, buffer.data() + shift, bytes.size());
                if (found != expected)
                    return QStringLiteral("%1 finder, alignment %2: %3").arg(finder.name).arg(shift).arg(what);
            }
        return {};
    }

private slots:
    void the_vector_finders_are_tested_where_the_processor_has_them()
    {
        qInfo("finders checked: %s%s", line_breaks::Sse2() ? "SSE2 " : "", line_breaks::Avx2() ? "AVX2" : "(no AVX2 here)");
#if defined(__x86_64__)
        QVERIFY(line_breaks::Sse2() != nullptr);
#endif
    }

    void one_break_at_every_offset()
    {
        for (std::size_t size = 1; size <= 100; ++size)
            for (std::size_t at = 0; at < size; ++at)
                for (const char lineBreak : {'\r', '\n'}) {
                    std::string bytes;
                    for (std::size_t i = 0; i < size; ++i)
                        bytes += Filler[i % Filler.size()];
                    bytes[at] = lineBreak;
                    CHECK_ALL(bytes, QStringLiteral("size %1, %2 at %3").arg(size).arg(lineBreak == '\r' ? "CR" : "LF").arg(at));
                }
    }

    void cr_lf_pairs_at_every_offset()
    {
        for (std::size_t at = 0; at + 1 < 100; ++at) {
            std::string bytes(100, 'k');
            bytes[at] = '\r';
            bytes[at + 1] = '\n';
            CHECK_ALL(bytes, QStringLiteral("CR LF at %1").arg(at));
        }
    }

    void buffers_of_breaks_only_and_of_none()
    {
        for (const std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1000}) {
            CHECK_ALL(std::string(size, '\n'), QStringLiteral("%1 LF").arg(size));
            CHECK_ALL(std::string(size, '\r'), QStringLiteral("%1 CR").arg(size));
            CHECK_ALL(std::string(size, 'a'), QStringLiteral("%1 without breaks").arg(size));
        }
    }

    void mixed_breaks_in_a_long_buffer()
    {
        std::string bytes;
        std::uint32_t state = 12345;
        for (int i = 0; i < 100000; ++i) {
            state = state * 1103515245u + 12345u;
            const unsigned pick = (state >> 16) % 12;
            bytes += pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>(state >> 8);
        }
        CHECK_ALL(bytes, QStringLiteral("100,000 mixed bytes"));
    }
};

QTEST_GUILESS_MAIN(TestLineBreaks)
#include "tst_line_breaks.moc"
