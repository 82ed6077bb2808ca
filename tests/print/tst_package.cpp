// The report package file: stub copy, text, trailer, replacement, errors.
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "print/ReportPackage.h"
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class PackageTests : public QObject {
    Q_OBJECT
private slots:
    void trailerForA400000ByteStub();
    void packageHoldsStubTextAndTrailer();
    void replacingALongerFileLeavesNoOldBytes();
    void errorsStopTheAction_data();
    void errorsStopTheAction();
};

// The trailer is built only from the stub length it is given. This pins its 14 bytes for a
// 400000-byte stub.
void PackageTests::trailerForA400000ByteStub()
{
    QCOMPARE(ReportPackage::trailer(400000).toHex(' '), QByteArray("01 80 1a 06 00 00 00 00 00 4b 57 31 2e 30"));
}

// A 4321-byte stub puts the text at offset 4321. The text follows the stub byte for byte, and then
// comes the trailer built from that same length.
void PackageTests::packageHoldsStubTextAndTrailer()
{
    TestHome home;
    writeStub(home.file("mlq.dll"), 4321);
    ReportPackage p(home.file("mlq.dll"));
    QStringList started;
    p.starter = [&](const QString& path, bool maximised) {
        QVERIFY(maximised);
        started << path;
    };
    const QString path = home.file("relatorio.exe");
    p.BeginPackage(path);
    QCOMPARE(p.textOffset(), qint64(4321));
    // LineCount counts calls, not CRLF lines: this single call carries two lines, yet the count
    // after two calls is 2.
    p.WritePackageLine(QStringLiteral("066\r\n080\r\n"));
    p.WritePackageLine(QStringLiteral("\x03Relatório ação\r\n"));
    QCOMPARE(p.LineCount, 2);
    // The starter runs only in FinishPackage, once, with the package path and maximised set.
    QVERIFY(started.isEmpty());
    p.FinishPackage(path);
    QCOMPARE(started, QStringList{path});

    QFile stub(home.file("mlq.dll"));
    QVERIFY(stub.open(QIODevice::ReadOnly));
    const PackageParts parts = readPackage(path);
    QCOMPARE(parts.stub, stub.readAll());
    QCOMPARE(parts.trailer, ReportPackage::trailer(4321));
    // Windows-1252: "ó" is F3, "ç" E7, "ã" E3.
    QCOMPARE(parts.text, QByteArray("066\r\n080\r\n\x03Relat\xf3rio a\xe7\xe3o\r\n"));
    // The finished package carries the executable permission.
    QVERIFY(QFileInfo(path).isExecutable());
}

// A 50000-byte file already sits at the target. The result is exactly the 100-byte stub, the 10
// text bytes of 066 and 080 with their CRLFs, and the 14-byte trailer: 124 bytes in all. So the
// old content is truncated, not overwritten in place.
void PackageTests::replacingALongerFileLeavesNoOldBytes()
{
    TestHome home;
    writeStub(home.file("mlq.dll"), 100);
    const QString path = home.file("impresso.exe");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'X'));
    }
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    p.BeginPackage(path);
    p.WritePackageLine(QStringLiteral("066\r\n080\r\n"));
    p.FinishPackage(path);
    QCOMPARE(QFileInfo(path).size(), qint64(100 + 10 + 14));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains('X'));
}

void PackageTests::errorsStopTheAction_data()
{
    QTest::addColumn<bool>("stubPresent");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("messageStart");
    // A missing stub fails when it is opened. A target inside folders that do not exist fails when
    // the file is created.
    QTest::newRow("no stub") << false << "impresso.exe" << "Não foi possível abrir o visualizador";
    QTest::newRow("folder missing") << true << "nao/existe/impresso.exe" << "Não foi possível criar o arquivo";
}

void PackageTests::errorsStopTheAction()
{
    QFETCH(bool, stubPresent);
    QFETCH(QString, target);
    QFETCH(QString, messageStart);
    TestHome home;
    if (stubPresent)
        writeStub(home.file("mlq.dll"), 10);
    const QString path = home.file(target);
    ReportPackage p(home.file("mlq.dll"));
    bool started = false;
    p.starter = [&](const QString&, bool) { started = true; };
    try {
        // BeginPackage must throw; returning normally fails the test.
        p.BeginPackage(path);
        QFAIL("no error");
    } catch (const PackageError& e) {
        QVERIFY2(e.text().startsWith(messageStart), qPrintable(e.text()));
    }
    // After a failed begin, the package refuses further writes and finishing, never calls starter
    // and leaves no file at the target.
    QVERIFY_THROWS_EXCEPTION(PackageError, p.WritePackageLine(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(PackageError, p.FinishPackage(path));
    QVERIFY(!started);
    QVERIFY(!QFile::exists(path));
}

int runPackageTests(int argc, char** argv)
{
    PackageTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_package.moc"
