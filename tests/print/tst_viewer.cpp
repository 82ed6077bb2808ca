// The report viewer stub: reading packages, drawing commands, and the
// stub started as a package writing its pages to a PDF.
#include "HelperPath.h"
#include "PackageReader.h"
#include "PageRenderer.h"
#include "PdfText.h"
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "ViewerWindow.h"
#include "print/EvaluationReport.h"
#include "print/ListReport.h"
#include "print/ReportPackage.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Counts page objects by matching "/Type /Page" followed by some character other than 's', so
// "/Pages" tree nodes are not counted. It returns -1 when the file cannot be opened, as when no
// PDF was written. Latin-1 maps every byte to one character, so binary streams cannot break the
// search.
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Fills both the numeric members and their text forms. The texts are paired with 4 and 6 in the
// same way the evaluation fields below are paired with their numbers.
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
    // The package is built from a copy of the stub placed in the test home. Its starter is
    // cleared; the tests start the package themselves through runPackage.
    QFile::copy(helperPath(MLQ_PATH), home.file("mlq.dll"));
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    const QString path = home.file("impresso.exe");
    p.BeginPackage(path);
    writeReportGeometry(p);
    // Evaluations are numbered 1, 2, 3… in the order of the counts in splits.
    int n = 0;
    for (int count : splits) {
        EvaluationInput in;
        in.fields.insert(QStringLiteral("Avaliacao"), {QString::number(++n), 4});
        // The protocol line is the report's longest: 31 + 50 + 8 + 12 characters.
        in.fields.insert(QStringLiteral("ProtocoloD"), {QStringLiteral("SPRINT 30 M"), 50});
        in.fields.insert(QStringLiteral("Tipo"), {QStringLiteral("Cabo"), 12});
        for (int i = 1; i <= count; ++i)
            in.splits << split(i, 2 + i % 5);
        writeEvaluationReport(p, in, QStringLiteral("LAB"));
    }
    p.FinishPackage(path);
    return path;
}

// A list package of 56 rows (one full page and one row more) 150 characters wide.
QString writeListPackage(const TestHome& home)
{
    QFile::copy(helperPath(MLQ_PATH), home.file("mlq.dll"));
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    const QString path = home.file("lista.exe");
    ListData list;
    list.columns = {{QStringLiteral("Avaliação"), false, 0}, {QStringLiteral("Nome"), true, 0},
                    {QStringLiteral("Observação"), true, 0}, {QStringLiteral("Fim"), true, 0}};
    // Names are padded with 'N' to 49 characters and observations with 'O' to 50. Every row
    // therefore has the same width whatever its number.
    for (int i = 1; i <= 57; ++i)
        list.rows << QStringList{QString::number(i), QStringLiteral("ATLETA %1 DA SILVA SAURO").arg(i).leftJustified(49, QLatin1Char('N')),
                                 QStringLiteral("OBS%1").arg(i).leftJustified(50, QLatin1Char('O')), QStringLiteral("F%1").arg(i)};
    // The columns start with 0 as their third member. They are measured before the package is
    // begun and before listWidth is asked for the width passed to writeList.
    measureListColumns(list);
    p.BeginPackage(path);
    writeList(p, list, listWidth(list));
    p.FinishPackage(path);
    return path;
}

// Reads a package's text and parses it the way the viewer does, so tests can check the pages and
// lines without starting the package.
mlq::Report reportOf(const QString& package)
{
    return mlq::parseReport(mlq::packageText(package));
}

// Returns the first word whose text matches exactly, or null when none does.
const PdfWord* findWord(const PdfPage& page, const QString& text)
{
    for (const PdfWord& w : page.words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The word lowest on the page.
const PdfWord* lastWord(const PdfPage& page)
{
    // Picks the word with the largest bottom edge. A tie keeps the earlier word, and an empty page
    // gives null.
    const PdfWord* last = nullptr;
    for (const PdfWord& w : page.words)
        if (!last || w.box.bottom() > last->box.bottom())
            last = &w;
    return last;
}

const PdfWord* widestWord(const PdfPage& page)
{
    // Same scan as lastWord, by box width. Callers use it to find the "=====" rule.
    const PdfWord* wide = nullptr;
    for (const PdfWord& w : page.words)
        if (!wide || w.box.width() > wide->box.width())
            wide = &w;
    return wide;
}

// exitCode stays -1 when the process does not finish in time. It becomes -2 when the process
// crashed, and otherwise holds the real status.
struct Run {
    int exitCode = -1;
    QString err;
};

Run runPackage(const QString& path, const QStringList& args)
{
    QProcess proc;
    proc.start(path, args);
    Run r;
    // Waits up to two minutes. On a timeout the result keeps -1 and an empty err, so a failed
    // check shows no message from the package.
    if (!proc.waitForFinished(120000))
        return r;
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    r.err = QString::fromLocal8Bit(proc.readAllStandardError());
    return r;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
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
    void printsOnThePaperChosen_data();
    void printsOnThePaperChosen();
    void longLinesEndAtTheRule_data();
    void longLinesEndAtTheRule();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void savesAPdf();
};

void ViewerTests::commands_data()
{
    // A command is a letter followed by four comma-separated integers. For 't', everything after
    // the fourth comma is kept verbatim as text, with its commas and leading blank. Fewer numbers,
    // a blank among them, or an unknown letter make the parse fail.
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
    // The extra parentheses stop QCOMPARE from splitting its arguments at the commas of the brace
    // list.
    QCOMPARE((QList<int>{c.x1, c.y1, c.x2, c.y2}), numbers);
    QCOMPARE(c.text, text);
}

void ViewerTests::pagesAndLineKinds()
{
    // The first two lines give lines per page and line width. A form feed starts a page, 0x02
    // marks a header line and 0x03 a body line, and 0x1a lines bracket a block of graph commands.
    // The first form feed opens page one without leaving an empty page. "lixo" is a malformed
    // command, "sem tipo" is a line without a kind byte, and the second form feed opens page two.
    // The literal is split before "2" so the hex escape ends at 0x03.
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
    // "sem tipo" follows the graph block but still counts as a line of page one. So lines and
    // graph commands on the same page collect side by side.
    QCOMPARE(p.graph.size(), 1); // the malformed command is skipped
    QCOMPARE(r.pages[1].lines.size(), 1);
    // A two-digit first line followed by a three-digit one, and empty input, are both refused with
    // ReportError instead of giving an empty report.
    QVERIFY_THROWS_EXCEPTION(mlq::ReportError, mlq::parseReport("66\r\n080\r\n"));
    QVERIFY_THROWS_EXCEPTION(mlq::ReportError, mlq::parseReport(""));
}

void ViewerTests::badPackages_data()
{
    // The package rows differ only in the text before the nine-byte block that precedes the
    // closing "KW1.0", and in that block itself. Each row expects its own fragment of the error
    // text.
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
    // Writes the bytes as an .exe in the test home, then runs the same read-and-parse path as
    // reportOf.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    try {
        mlq::parseReport(mlq::packageText(path));
        // Reached only when parsing did not throw. The package must be refused, not shown empty.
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
    // One body line under a 66-line, 80-character geometry; the 0xf3 byte sits inside the body
    // text.
    const QByteArray lines("066\r\n080\r\n\x03 corpo do relat\xf3rio\r\n");
    const QByteArray graph("\x1a\r\nt2147483647,2147483647,2147483647,2147483647, 12,5\r\n"
                           "t-2147483648,-2147483648,-2147483648,-2147483648,abc\r\n"
                           "p2147483647,2147483647,2147483647,2147483647\r\n\x1a\r\n");
    const mlq::Report withGraph = mlq::parseReport(lines + graph);
    QCOMPARE(withGraph.pages.size(), 1);
    // All three extreme commands are parsed and kept, so the comparison below shows that
    // rendering, not parsing, leaves them off the page.
    QCOMPARE(withGraph.pages[0].graph.size(), 3);
    // Draws page 0 of a report onto a white 400 × 560 image, so two reports can be compared pixel
    // for pixel.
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
    // Without this check, a renderer that drew nothing at all would also make drawn equal plain.
    QVERIFY(plain != blank); // the body line shows
    QCOMPARE(drawn, plain);
}

void ViewerTests::packageWritesOnePdfPagePerPage()
{
    TestHome home;
    // Three evaluations, the second continued on a second page: four pages.
    const QString path = writeReportPackage(home, {5, 30, 3});
    const QString pdf = home.file("saida.pdf");
    // The package is run with "--pdf" and an output path. A status of 0 must come with the four
    // pages.
    const Run ok = runPackage(path, {QStringLiteral("--pdf"), pdf});
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    QCOMPARE(pdfPages(pdf), 4);

    // The same stub, truncated behind its text: the message, status 1, no PDF.
    QFile pkg(path);
    QVERIFY(pkg.open(QIODevice::ReadWrite));
    // Dropping the last three bytes cuts into the closing "KW1.0", so the stub can no longer find
    // its own report.
    QVERIFY(pkg.resize(pkg.size() - 3));
    pkg.close();
    const QString pdf2 = home.file("nada.pdf");
    const Run bad = runPackage(path, {QStringLiteral("--pdf"), pdf2});
    QCOMPARE(bad.exitCode, 1);
    QVERIFY2(bad.err.contains(QStringLiteral("não é um relatório completo")), qPrintable(bad.err));
    // A refused package must leave no PDF behind, not even an empty one.
    QVERIFY(!QFile::exists(pdf2));
}

// The pages printed on the paper, orientation and margins the print dialog
// leaves on the printer: the page sizes are the paper's, and every word (the
// longest line and the last line of a full page among them) lies in the
// printable area; every page of a package comes out at one scale.
void ViewerTests::printsOnThePaperChosen_data()
{
    // list picks the list package, which is landscape. points is the expected page size in PDF
    // points of 1/72 inch, for example A4's 210 × 297 mm giving 595.3 × 841.9.
    QTest::addColumn<bool>("list");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("points");
    QTest::newRow("A4 portrait") << false << int(QPageSize::A4) << int(QPageLayout::Portrait) << QSizeF(595.3, 841.9);
    QTest::newRow("Letter portrait") << false << int(QPageSize::Letter) << int(QPageLayout::Portrait) << QSizeF(612, 792);
    QTest::newRow("A4 landscape") << true << int(QPageSize::A4) << int(QPageLayout::Landscape) << QSizeF(841.9, 595.3);
}

void ViewerTests::printsOnThePaperChosen()
{
    QFETCH(bool, list);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QSizeF, points);
    TestHome home;
    // A report of 79 splits fills two pages exactly.
    const mlq::Report r = reportOf(list ? writeListPackage(home) : writeReportPackage(home, {79}));
    QCOMPARE(r.pages.size(), 2);
    // The list package must report landscape and the evaluation report portrait, matching the
    // orientation each data row sets on the printer.
    QCOMPARE(mlq::landscape(r), list);

    const QString file = home.file("impresso.pdf");
    constexpr double marginMm = 12.7; // what the print dialog offers
    {
        // The inner scope ends the painter before the writer, since it was declared after it, so
        // the PDF is complete before readPdfWords opens it.
        QPdfWriter pdf(file);
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::PageSizeId(paper)), QPageLayout::Orientation(orientation),
                                      QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter));
        QPainter p(&pdf);
        // The last two arguments are the first and last page index, both included: here 0 and 1.
        mlq::printPages(p, pdf, r, 0, int(r.pages.size()) - 1);
    }
    const QList<PdfPage> pages = readPdfWords(file);
    QCOMPARE(pages.size(), 2);
    // 12.7 mm × 72 / 25.4 = 36 points of margin on each side.
    const double margin = marginMm * 72 / 25.4;
    QList<double> ruleWidths;
    for (const PdfPage& page : pages) {
        QVERIFY2(qAbs(page.size.width() - points.width()) < 1 && qAbs(page.size.height() - points.height()) < 1,
                 qPrintable(QStringLiteral("page %1 x %2").arg(page.size.width()).arg(page.size.height())));
        // The page minus its margins, widened by one point on every side to allow for rounding in
        // the word boxes.
        const QRectF printable = QRectF(QPointF(0, 0), page.size).adjusted(margin - 1, margin - 1, 1 - margin, 1 - margin);
        QVERIFY(page.words.size() > 20);
        for (const PdfWord& w : page.words)
            QVERIFY2(printable.contains(w.box), qPrintable(QStringLiteral("\"%1\" at %2,%3-%4,%5 outside the printable area")
                                                                .arg(w.text).arg(w.box.left()).arg(w.box.top())
                                                                .arg(w.box.right()).arg(w.box.bottom())));
        // The rule is the widest word: nothing passes it.
        const PdfWord* rule = widestWord(page);
        QVERIFY(rule->text.startsWith(QStringLiteral("=====")));
        for (const PdfWord& w : page.words)
            QVERIFY2(w.box.right() <= rule->box.right() + 0.5, qPrintable(w.text + " passes the rule"));
        ruleWidths << rule->box.width();
    }
    // Each page is scaled independently in principle. Equal rule widths on both pages show they
    // share one scale.
    QVERIFY2(qAbs(ruleWidths[0] - ruleWidths[1]) < 0.5, "the pages are drawn at different scales");

    // The longest line and the last line of the full first page are there.
    const PdfPage& first = pages[0];
    if (list) {
        // With 57 rows, the first page's lowest word is row 56, and the 57th row moves to page
        // two.
        QVERIFY(findWord(first, QStringLiteral("Observação")));
        QCOMPARE(lastWord(first)->text, QStringLiteral("56"));
    } else {
        const PdfWord* tipo = findWord(first, QStringLiteral("Cabo"));
        QVERIFY(tipo);
        // "Cabo" ends the report's longest line. Ending within 20 points of the rule's right edge
        // shows that line was not cut short.
        QVERIFY(tipo->box.right() > widestWord(first)->box.right() - 20);
        QCOMPARE(lastWord(first)->text, QStringLiteral("23"));
        QCOMPARE(lastWord(pages[1])->text, QStringLiteral("79"));
    }
}

void ViewerTests::longLinesEndAtTheRule_data()
{
    // fitLine shortens runs of inner blanks until the line fits width. The longest run is
    // shortened first, and none goes below one blank. Leading and trailing blanks stay. For
    // example, "  a    b  c" has 11 characters and width 8: its four-blank run drops to one,
    // giving 8. "a  b  c" at width 4 reaches "a b c", 5 characters, and stops over width. A line
    // with no inner blanks comes back unchanged.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("short") << "  abc   " << 10 << "  abc   ";
    QTest::newRow("blanks at the end only") << "abc" + QString(20, QLatin1Char(' ')) << 10 << "abc" + QString(20, QLatin1Char(' '));
    QTest::newRow("longest run first") << "  a    b  c" << 8 << "  a b  c";
    QTest::newRow("one blank kept") << "a  b  c" << 4 << "a b c";
    QTest::newRow("no inner blanks") << "   abcdefgh" << 6 << "   abcdefgh";
}

void ViewerTests::longLinesEndAtTheRule()
{
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(QString, fitted);
    QCOMPARE(mlq::fitLine(line, width), fitted);
}

// The viewer opens no larger than the screen's free area, and a whole page
// width shows beside the vertical scroll bar.
void ViewerTests::windowFitsTheScreen_data()
{
    QTest::addColumn<bool>("list");
    // available stands for the screen's free area. fullSize says whether the page still fits at
    // zoom 1.0; the list on 1024 × 768 must be shrunk.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("fullSize");
    QTest::newRow("report on 1280 x 800") << false << QRect(0, 0, 1280, 800) << true;
    QTest::newRow("report on 1366 x 768 with a panel") << false << QRect(0, 28, 1366, 740) << true;
    QTest::newRow("list on 1280 x 800") << true << QRect(0, 0, 1280, 800) << true;
    QTest::newRow("list on 1024 x 768") << true << QRect(0, 0, 1024, 768) << false;
}

void ViewerTests::windowFitsTheScreen()
{
    QFETCH(bool, list);
    QFETCH(QRect, available);
    QFETCH(bool, fullSize);
    TestHome home;
    mlq::ViewerWindow w(reportOf(list ? writeListPackage(home) : writeReportPackage(home, {3})), QStringLiteral("Relatório"));
    // The area is passed in, so the outcome does not depend on the screen the test runs on.
    w.fitToScreen(available);
    // Room is left for the window frame: 12 pixels across and 40 down.
    QVERIFY(w.width() <= available.width() - 12);
    QVERIFY(w.height() <= available.height() - 40);
    // The window's top sits at the top of the free area, for example 28 below the panel in the
    // 1366 × 768 row.
    QCOMPARE(w.y(), available.y());
    QVERIFY(w.x() >= available.x());
    QCOMPARE(w.zoom() == 1.0, fullSize);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* scroll = w.findChild<QScrollArea*>();
    QVERIFY(scroll);
    // QTRY_VERIFY retries because the scroll area's layout settles only after the window is shown.
    QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(scroll->verticalScrollBar()->isVisible());
}

// "Salvar PDF..." beside "Imprimir...": its dialog offers the package's name
// as a PDF, adds the extension to a name typed without it, and the file holds
// every page.
void ViewerTests::savesAPdf()
{
    TestHome home;
    // Evaluations of 5 and 30 splits: the second runs onto a second page, so the PDF holds three
    // pages.
    const QString package = writeReportPackage(home, {5, 30});
    mlq::ViewerWindow w(reportOf(package), QStringLiteral("Relatório"));
    // The suggested PDF name comes from the package path: impresso.exe gives impresso.pdf in the
    // same folder.
    w.setPackagePath(package);
    QCOMPARE(w.suggestedPdfPath(), home.file("impresso.pdf"));
    auto* bar = w.findChild<QToolBar*>();
    QVERIFY(bar);
    QStringList texts;
    for (QAction* a : bar->actions())
        texts << a->text();
    const qsizetype print = texts.indexOf(QStringLiteral("Imprimir..."));
    QVERIFY(print >= 0);
    QCOMPARE(texts.value(print + 1), QStringLiteral("Salvar PDF..."));

    startWatchdog(60000);
    QString caption;
    QString offered;
    QTimer answer;
    // trigger() below opens a modal dialog and blocks. This timer's callback runs inside that
    // dialog's event loop, polling every 20 ms until the dialog is visible with its name field. It
    // then stops so the dialog is answered only once.
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Answered once shown: the dialog fills its name field as it opens.
        auto* name = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!d || !d->isVisible() || !name)
            return;
        answer.stop();
        caption = d->windowTitle();
        offered = d->selectedFiles().value(0);
        // The name is set both as the selection and as the typed text, without an extension.
        // "enviar.pdf" must therefore come from the dialog's accept.
        d->selectFile(home.file("enviar"));
        name->setText(home.file("enviar"));
        QMetaObject::invokeMethod(d, "accept"); // the dialog's own accept adds the extension
    });
    answer.start(20);
    bar->actions().at(print + 1)->trigger();
    QCOMPARE(caption, QStringLiteral("Salvar relatório em PDF"));
    QCOMPARE(offered, home.file("impresso.pdf"));
    QCOMPARE(pdfPages(home.file("enviar.pdf")), 3);
}

int runViewerTests(int argc, char** argv)
{
    ViewerTests t;
    // qExec returns 0 when every test passes and otherwise the number of failures.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_viewer.moc"
