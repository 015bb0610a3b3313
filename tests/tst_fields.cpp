#include "core/fields.h"

#include <QtTest>

using namespace optswitch;

// Each row: a line and what each of the four rules cuts out of it.
class TestFields : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("optionKey");
        QTest::addColumn<QByteArray>("optionCaption");

        QTest::newRow("empty line") << QByteArray("") << QByteArray("") << QByteArray("") << QByteArray("") << QByteArray("");
        QTest::newRow("option line") << QByteArray("OPTION = \"A,B\"") << QByteArray("OPTION") << QByteArray("A,B")
                                     << QByteArray("A") << QByteArray("B");
        QTest::newRow("option without comma takes closing quote")
            << QByteArray("OPTION=\"AB\"") << QByteArray("OPTION") << QByteArray("AB") << QByteArray("AB\"") << QByteArray("");
        QTest::newRow("caption does not stop at a second comma")
            << QByteArray("OPTION=\"K,x,y\"") << QByteArray("OPTION") << QByteArray("K,x,y") << QByteArray("K") << QByteArray("x,y");
        QTest::newRow("space after comma stays in caption")
            << QByteArray("OPTION=\"K, Cap\"") << QByteArray("OPTION") << QByteArray("K, Cap") << QByteArray("K") << QByteArray(" Cap");
        QTest::newRow("quote as last character") << QByteArray("A=\"") << QByteArray("A") << QByteArray("") << QByteArray("") << QByteArray("");
        QTest::newRow("two quotes in a row") << QByteArray("A=\"\"") << QByteArray("A") << QByteArray("") << QByteArray("\"") << QByteArray("");
        QTest::newRow("inner spaces kept, outer trimmed")
            << QByteArray("  Auto Save  =x") << QByteArray("Auto Save") << QByteArray("") << QByteArray("") << QByteArray("");
        QTest::newRow("control characters trimmed")
            << QByteArray("\t\x01Key\x1f=\"1\"") << QByteArray("Key") << QByteArray("1") << QByteArray("1\"") << QByteArray("");
        QTest::newRow("line starting with =") << QByteArray("=\"1\"") << QByteArray("") << QByteArray("1") << QByteArray("1\"") << QByteArray("");
        QTest::newRow("no = is its own key, trimmed") << QByteArray("  Bare Key ") << QByteArray("Bare Key") << QByteArray("")
                                                      << QByteArray("") << QByteArray("");
        QTest::newRow("key stops at first =") << QByteArray("A=B=\"1\"") << QByteArray("A") << QByteArray("1") << QByteArray("1\"")
                                              << QByteArray("");
        QTest::newRow("value ignores trailing comment") << QByteArray("X=\"1\" ; comment") << QByteArray("X") << QByteArray("1")
                                                        << QByteArray("1\" ; comment") << QByteArray("");
        QTest::newRow("missing closing quote runs to end") << QByteArray("X=a\"1") << QByteArray("X") << QByteArray("1")
                                                           << QByteArray("1") << QByteArray("");
        QTest::newRow("spaces inside quotes kept") << QByteArray("X=\" 1 \"") << QByteArray("X") << QByteArray(" 1 ")
                                                   << QByteArray(" 1 \"") << QByteArray("");
        QTest::newRow("caption without closing quote runs to end")
            << QByteArray("OPTION=\"K,Cap") << QByteArray("OPTION") << QByteArray("K,Cap") << QByteArray("K") << QByteArray("Cap");
        QTest::newRow("comma before the quote starts the caption")
            << QByteArray("a,b=\"K\"") << QByteArray("a,b") << QByteArray("K") << QByteArray("K\"") << QByteArray("b=");
        QTest::newRow("bytes above 127 are ordinary") << QByteArray("\xe9kez\xe9s=\"\xff\"") << QByteArray("\xe9kez\xe9s")
                                                      << QByteArray("\xff") << QByteArray("\xff\"") << QByteArray("");
        QTest::newRow("NUL is an ordinary byte") << QByteArray("K\0ey=\"1\0\"", 9) << QByteArray("K\0ey", 4)
                                                 << QByteArray("1\0", 2) << QByteArray("1\0\"", 3) << QByteArray("");
    }

    void rules()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, optionKey);
        QFETCH(QByteArray, optionCaption);
        const std::string_view text(line.constData(), line.size());
        QCOMPARE(QByteArray::fromStdString(GetKey(text)), key);
        QCOMPARE(QByteArray::fromStdString(GetValue(text)), value);
        QCOMPARE(QByteArray::fromStdString(GetOptionKey(text)), optionKey);
        QCOMPARE(QByteArray::fromStdString(GetOptionCaption(text)), optionCaption);
    }
};

QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"
