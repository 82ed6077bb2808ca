// The report viewer stub: reading packages, drawing commands, and the
// stub started as a package writing its pages to a PDF.
#include "PackageReader.h"
#include "PageRenderer.h"
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "print/EvaluationReport.h"
#include "print/ReportPackage.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

ReportSplit split(int seq, double ms)
{
    ReportSplit s;
    s.sequencia = seq;
    s.ms = ms;
    s.seq = {QString::number(seq), 4};
    s.msText = {QString::number(ms), 6};
    return s;
}

// A real package: the built stub, then the reports of evaluations with the
// given numbers of splits.
QString writeReportPackage(const TestHome& home, const QList<int>& splits)
{
    QFile::copy(QStringLiteral(MLQ_PATH), home.file("mlq.dll"));
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    const QString path = home.file("impresso.exe");
    p.BeginPackage(path);
    writeReportGeometry(p);
    int n = 0;
    for (int count : splits) {
        EvaluationInput in;
        in.fields.insert(QStringLiteral("Avaliacao"), {QString::number(++n), 4});
        for (int i = 1; i <= count; ++i)
            in.splits << split(i, 2 + i % 5);
        writeEvaluationReport(p, in, QStringLiteral("LAB"));
    }
    p.FinishPackage(path);
    return path;
}

struct Run {
    int exitCode = -1;
    QString err;
};

Run runPackage(const QString& path, const QStringList& args)
{
    QProcess proc;
    proc.start(path, args);
    Run r;
    if (!proc.waitForFinished(120000))
        return r;
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    r.err = QString::fromLocal8Bit(proc.readAllStandardError());
    return r;
}

} // namespace

class ViewerTests : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void pagesAndLineKinds();
    void badPackages_data();
    void badPackages();
    void graphAtExtremeCoordinates();
    void packageWritesOnePdfPagePerPage();
};

void ViewerTests::commands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("frame") << "p480,505,480,694" << true << int(mlq::GraphCommand::Frame) << QList<int>{480, 505, 480, 694} << "";
    QTest::newRow("curve negative") << "l-5,10,20,-30" << true << int(mlq::GraphCommand::Curve) << QList<int>{-5, 10, 20, -30} << "";
    QTest::newRow("text with commas") << "t440,487,39,10, 7,5, a,b" << true << int(mlq::GraphCommand::Text)
                                      << QList<int>{440, 487, 39, 10} << " 7,5, a,b";
    QTest::newRow("text empty") << "t1,2,3,4," << true << int(mlq::GraphCommand::Text) << QList<int>{1, 2, 3, 4} << "";
    QTest::newRow("too few numbers") << "p1,2,3" << false << 0 << QList<int>{} << "";
    QTest::newRow("blank inside") << "p1, 2,3,4" << false << 0 << QList<int>{} << "";
    QTest::newRow("unknown letter") << "x1,2,3,4" << false << 0 << QList<int>{} << "";
}

void ViewerTests::commands()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    mlq::GraphCommand c;
    QCOMPARE(mlq::parseCommand(line, c), ok);
    if (!ok)
        return;
    QFETCH(int, kind);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE((QList<int>{c.x1, c.y1, c.x2, c.y2}), numbers);
    QCOMPARE(c.text, text);
}

void ViewerTests::pagesAndLineKinds()
{
    const QByteArray text("060\r\n120\r\n\f\r\n\x02T\xedtulo\r\n\x03 corpo\r\n\x1a\r\np1,2,3,4\r\nlixo\r\n\x1a\r\nsem tipo\r\n\f\r\n\x03" "2\r\n");
    const mlq::Report r = mlq::parseReport(text);
    QCOMPARE(r.linesPerPage, 60);
    QCOMPARE(r.lineWidth, 120);
    QCOMPARE(r.pages.size(), 2);
    const mlq::Page& p = r.pages[0];
    QCOMPARE(p.lines.size(), 3);
    QVERIFY(p.lines[0].header);
    QCOMPARE(p.lines[0].text, QStringLiteral("Título"));
    QVERIFY(!p.lines[1].header);
    QCOMPARE(p.lines[1].text, QStringLiteral(" corpo"));
    QCOMPARE(p.lines[2].text, QStringLiteral("sem tipo"));
    QCOMPARE(p.graph.size(), 1); // the malformed command is skipped
    QCOMPARE(r.pages[1].lines.size(), 1);
    QVERIFY_THROWS_EXCEPTION(mlq::ReportError, mlq::parseReport("66\r\n080\r\n"));
    QVERIFY_THROWS_EXCEPTION(mlq::ReportError, mlq::parseReport(""));
}

void ViewerTests::badPackages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign file") << QByteArray("uma planilha qualquer, nada de relatório aqui") << "não é um relatório completo";
    QTest::newRow("shorter than a trailer") << QByteArray("KW1.0") << "não é um relatório completo";
    QTest::newRow("wrong kind") << (QByteArray("066\r\n080\r\n") + QByteArray::fromHex("020000000000000000") + "KW1.0")
                                << "não é um relatório completo";
    QTest::newRow("offset past the end") << (QByteArray("066\r\n080\r\n") + QByteArray::fromHex("01ffff000000000000") + "KW1.0")
                                        << "fora do arquivo";
    QTest::newRow("no geometry") << (QByteArray("texto\r\n") + QByteArray::fromHex("010000000000000000") + "KW1.0")
                                 << "cabeçalho de página";
}

void ViewerTests::badPackages()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestHome home;
    const QString path = home.file("ruim.exe");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    try {
        mlq::parseReport(mlq::packageText(path));
        QFAIL("accepted");
    } catch (const mlq::ReportError& e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

// A damaged package's graph block with coordinates at the ends of the int
// range: the text box is worked out without overflow (the sanitizer run
// stops on one) and nothing lands on the page, whose lines are drawn.
void ViewerTests::graphAtExtremeCoordinates()
{
    const QByteArray lines("066\r\n080\r\n\x03 corpo do relat\xf3rio\r\n");
    const QByteArray graph("\x1a\r\nt2147483647,2147483647,2147483647,2147483647, 12,5\r\n"
                           "t-2147483648,-2147483648,-2147483648,-2147483648,abc\r\n"
                           "p2147483647,2147483647,2147483647,2147483647\r\n\x1a\r\n");
    const mlq::Report withGraph = mlq::parseReport(lines + graph);
    QCOMPARE(withGraph.pages.size(), 1);
    QCOMPARE(withGraph.pages[0].graph.size(), 3);
    auto draw = [](const mlq::Report& r) {
        QImage image(400, 560, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        mlq::renderPage(p, QRectF(0, 0, image.width(), image.height()), r, 0);
        return image;
    };
    const QImage drawn = draw(withGraph);
    const QImage plain = draw(mlq::parseReport(lines));
    QImage blank(plain.size(), plain.format());
    blank.fill(Qt::white);
    QVERIFY(plain != blank); // the body line shows
    QCOMPARE(drawn, plain);
}

void ViewerTests::packageWritesOnePdfPagePerPage()
{
    TestHome home;
    // Three evaluations, the second continued on a second page: four pages.
    const QString path = writeReportPackage(home, {5, 30, 3});
    const QString pdf = home.file("saida.pdf");
    const Run ok = runPackage(path, {QStringLiteral("--pdf"), pdf});
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    QCOMPARE(pdfPages(pdf), 4);

    // The same stub, truncated behind its text: the message, status 1, no PDF.
    QFile pkg(path);
    QVERIFY(pkg.open(QIODevice::ReadWrite));
    QVERIFY(pkg.resize(pkg.size() - 3));
    pkg.close();
    const QString pdf2 = home.file("nada.pdf");
    const Run bad = runPackage(path, {QStringLiteral("--pdf"), pdf2});
    QCOMPARE(bad.exitCode, 1);
    QVERIFY2(bad.err.contains(QStringLiteral("não é um relatório completo")), qPrintable(bad.err));
    QVERIFY(!QFile::exists(pdf2));
}

int runViewerTests(int argc, char** argv)
{
    ViewerTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_viewer.moc"
