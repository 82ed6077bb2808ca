/*
 * Checks that tqlvfileversion::ReadVersion finds a version stamp in a file's bytes: a fixed key,
 * then four dot-separated numbers ending in a semicolon. On success it fills Major, Minor,
 * Release, Build and VersionText. On failure it returns false, empties VersionText and leaves the
 * four numbers summing to zero, even after an earlier good read. Cases read the running test
 * executable, whose stamp must equal ZARNEL_EXPECTED_VERSION, and files written into one temporary
 * folder that the test object keeps. versionTitle is checked to append the same text to a title.
 */
#include "common/FileVersion.h"
#include "zarnel_version.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;

class TestFileVersion : public QObject {
    Q_OBJECT
private slots:
    void readsOwnStamp();
    void stampInFile_data();
    void stampInFile();
    void failureClearsEarlierVersion();
    void titleCarriesVersion();

private:
    // One folder for the whole object: stampInFile rewrites the same "program" file in it for
    // every row, and failureClearsEarlierVersion reads a missing name in it and the folder itself.
    QTemporaryDir dir_;
};

void TestFileVersion::readsOwnStamp()
{
    // The expected version is split on dots, and exactly four parts are required so that indices 0
    // to 3 below exist.
    const QStringList expected = QStringLiteral(ZARNEL_EXPECTED_VERSION).split(QLatin1Char('.'));
    QCOMPARE(expected.size(), 4);

    tqlvfileversion v;
    // The test binary itself carries the stamp, so reading its own path must succeed.
    QVERIFY(v.ReadVersion(QCoreApplication::applicationFilePath()));
    QCOMPARE(v.Major, expected[0].toInt());
    QCOMPARE(v.Minor, expected[1].toInt());
    QCOMPARE(v.Release, expected[2].toInt());
    QCOMPARE(v.Build, expected[3].toInt());
    QCOMPARE(v.VersionText, QStringLiteral(" [Versão: %1]").arg(QStringLiteral(ZARNEL_EXPECTED_VERSION)));
}

void TestFileVersion::stampInFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");   // empty: not readable

    // Every readable row puts this key before the four parts and the closing ';'.
    const QByteArray key("@@ZARNEL-VERSION@@:");
    QTest::newRow("stamp amid binary")
        << QByteArray("\x7F" "ELF\0\0junk", 10) + key + "2.3.4.5;\0tail" << " [Versão: 2.3.4.5]";
    QTest::newRow("false start before stamp")
        << key + QByteArray("\0\0", 2) + key + "1.0.0.17;" << " [Versão: 1.0.0.17]";
    // 65535 is accepted as a part, while row "part too large" refuses 70000.
    QTest::newRow("largest parts") << key + "65535.0.65535.0;" << " [Versão: 65535.0.65535.0]";
    QTest::newRow("no stamp") << QByteArray("just some bytes\n") << "";
    QTest::newRow("truncated stamp") << QByteArray("xx") + key + "1.0." << "";
    QTest::newRow("truncated key") << QByteArray("xx@@ZARNEL-VERS") << "";
    QTest::newRow("missing semicolon") << key + "1.0.0.5" << "";
    QTest::newRow("three parts") << key + "1.0.5;" << "";
    QTest::newRow("part too large") << key + "1.0.0.70000;" << "";
    QTest::newRow("empty part") << key + "1..0.5;" << "";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestFileVersion::stampInFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);

    const QString path = dir_.filePath(QStringLiteral("program"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();

    tqlvfileversion v;
    // The return value is true exactly when the row expects a text.
    QCOMPARE(v.ReadVersion(path), !text.isEmpty());
    QCOMPARE(v.VersionText, text);
    if (text.isEmpty())
        QCOMPARE(v.Major + v.Minor + v.Release + v.Build, 0);
}

void TestFileVersion::failureClearsEarlierVersion()
{
    tqlvfileversion v;
    // A good read first, so the failing read below has values to clear.
    QVERIFY(v.ReadVersion(QCoreApplication::applicationFilePath()));
    QVERIFY(!v.ReadVersion(dir_.filePath(QStringLiteral("missing"))));
    QCOMPARE(v.VersionText, QString());
    QCOMPARE(v.Major + v.Minor + v.Release + v.Build, 0);

    QVERIFY(v.ReadVersion(QCoreApplication::applicationFilePath()));
    QVERIFY(!v.ReadVersion(dir_.path()));   // a folder is no program file
    QCOMPARE(v.VersionText, QString());
}

void TestFileVersion::titleCarriesVersion()
{
    // The title is kept as given, trailing space included, so "Zarnel " plus " [Versão: …]" gives
    // three spaces in a row.
    QCOMPARE(versionTitle(QStringLiteral("Zarnel ")),
             QStringLiteral("Zarnel   [Versão: %1]").arg(QStringLiteral(ZARNEL_EXPECTED_VERSION)));
}

// Runs this object's tests for a shared main and returns QTest::qExec's result.
int runFileVersionTests(int argc, char** argv)
{
    TestFileVersion t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fileversion.moc"
