/*
 * Checks conversion between QString and Windows-1252 bytes: each row pairs a text with its
 * expected bytes and says whether decoding must give the text back, and a second test decodes all
 * 256 byte values and encodes them again.
 */
#include "common/Cp1252.h"
#include <QTest>

using namespace zarnel;

class TestCp1252 : public QObject {
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void everyByteSurvivesARoundTrip();
};

void TestCp1252::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reversible");

    QTest::newRow("report text")
        << QStringLiteral("Avaliação – “x” €")
        << QByteArray("Avalia\xE7\xE3o \x96 \x93x\x94 \x80") << true;
    QTest::newRow("ascii") << QStringLiteral("M/S\tKm/H\r\n") << QByteArray("M/S\tKm/H\r\n") << true;
    QTest::newRow("latin-1 upper half") << QStringLiteral("\u00A0é²ÿ") << QByteArray("\xA0\xE9\xB2\xFF") << true;
    QTest::newRow("0x80-0x9F table")
        << QStringLiteral("…‰Š‹ŒŽ‘’•—˜™š›œžŸƒˆ„‚†‡")
        << QByteArray("\x85\x89\x8A\x8B\x8C\x8E\x91\x92\x95\x97\x98\x99\x9A\x9B\x9C\x9E\x9F\x83\x88\x84\x82\x86\x87")
        << true;
    // Each character with no byte in the code page becomes one '?', a surrogate pair counting as
    // one character.
    QTest::newRow("greek and cjk") << QStringLiteral("α日本") << QByteArray("???") << false;
    QTest::newRow("pair is one character") << QStringLiteral("a😀b") << QByteArray("a?b") << false;
    QTest::newRow("latin extended") << QStringLiteral("Āž") << QByteArray("?\x9E") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << false;
    QTest::newRow("empty") << QString() << QByteArray() << true;
}

void TestCp1252::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reversible);

    QCOMPARE(toCp1252(text), bytes);
    // Rows with '?' substitutions lose information, so only the others are decoded back.
    if (reversible)
        QCOMPARE(fromCp1252(bytes), text);
}

void TestCp1252::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toCp1252(text), all);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    // 0x81 has no character in the code page yet decodes to U+0081, keeping the round trip exact
    // for all 256 bytes.
    QCOMPARE(text.at(0x81), QChar(0x0081));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
}

int runCp1252Tests(int argc, char** argv)
{
    TestCp1252 t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cp1252.moc"
