// The evaluation report's text: header, block, observation, graph, split
// table and its pages; and the report of a stored evaluation.
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "data/Store.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "print/EvaluationReport.h"
#include "print/ObservationWrap.h"
#include "print/PrintFields.h"
#include "print/ReportPackage.h"
#include "print/ReportText.h"
#include "print/SpeedGraph.h"
#include <QRegularExpression>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Builds one split whose cells are text and width pairs; only sequencia, ms and the milliseconds
// vary. msText shows ms with one decimal and a decimal comma, so 3.1 prints as 3,1.
ReportSplit split(int seq, double ms, int milis = 1000)
{
    ReportSplit s;
    s.sequencia = seq;
    s.ms = ms;
    s.seq = {QString::number(seq), 4};
    s.metros = {QStringLiteral("10"), 5};
    s.milisegundos = {QString::number(milis), 6};
    s.msText = {QString::number(ms, 'f', 1).replace('.', ','), 6};
    s.kmh = {QStringLiteral("36,0"), 6};
    s.aceleracao = {QStringLiteral("1,0"), 6};
    return s;
}

// Every maval field starts blank at its display width, so unset fields print as blanks of that
// width; then a few are filled. With reaction, a Sequencia 0 split of 180 ms comes first. Split i
// has ms 3 + i*0.1, so three splits carry 3.1, 3.2 and 3.3.
EvaluationInput evaluation(int splits, bool reaction, const QString& obs = QString())
{
    EvaluationInput in;
    for (const FieldDef& d : printfields::maval().fields)
        in.fields.insert(d.name, {QString(), d.displayWidth});
    in.fields.insert(QStringLiteral("Avaliacao"), {QStringLiteral("12"), 4});
    in.fields.insert(QStringLiteral("Data"), {QStringLiteral("05/03/2004"), 10});
    in.fields.insert(QStringLiteral("Avaliador"), {QStringLiteral("ANA"), 80});
    in.fields.insert(QStringLiteral("Avaliadoidade"), {QStringLiteral("23"), 3});
    in.fields.insert(QStringLiteral("Avaliadopesokg"), {QStringLiteral("71,50"), 6});
    in.fields.insert(QStringLiteral("AvaliadoSexo"), {QStringLiteral("M"), 1});
    in.observacoes = obs;
    if (reaction)
        in.splits << split(0, 0, 180);
    for (int i = 1; i <= splits; ++i)
        in.splits << split(i, 3 + i * 0.1);
    return in;
}

// Writes the given evaluations into a package and returns its text lines.
QStringList reportLines(const QList<EvaluationInput>& evaluations, const QString& lab = QStringLiteral("LAB"))
{
    TestHome home;
    writeStub(home.file("mlq.dll"), 64);
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    const QString path = home.file("impresso.exe");
    p.BeginPackage(path);
    // Geometry is written once, before any evaluation. It gives the 066 and 080 lines the text
    // starts with, and every evaluation then follows in the same package.
    writeReportGeometry(p);
    for (const EvaluationInput& e : evaluations)
        writeEvaluationReport(p, e, lab);
    p.FinishPackage(path);
    return readPackage(path).lines;
}

// Index of the first line starting with prefix, -1 when none.
int findLine(const QStringList& lines, const QString& prefix, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            return i;
    return -1;
}

// Collects body lines, those with control byte 3, whose text starts with start. They are returned
// without that byte, so expectations read as printed.
QStringList bodyLinesStartingWith(const QStringList& lines, const QString& start)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QChar(3) + start))
            out << l.mid(1);
    return out;
}

} // namespace

class ReportTests : public QObject {
    Q_OBJECT
private slots:
    void alignments_data();
    void alignments();
    void textStartsWithGeometryAndPageHeader();
    void pagesOfSplitTables_data();
    void pagesOfSplitTables();
    void reactionSplit();
    void observationWrapping_data();
    void observationWrapping();
    void observationLinesInTheReport();
    void graphRanges_data();
    void graphRanges();
    void graphCommandsOfFourIntervals();
    void graphOfSplitsWithoutReactionStartsAtOne();
    void storedEvaluationUsesThePrintersFormats();
};

void ReportTests::alignments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // When cutting, alignLeft keeps the start and alignRight keeps the end: 123456 in 4 gives 1234
    // and 3456. Short text is padded with spaces on the other side, and empty text becomes all
    // blanks.
    QTest::newRow("fill") << "12" << 4 << "12  " << "  12";
    QTest::newRow("exact") << "1234" << 4 << "1234" << "1234";
    QTest::newRow("cut") << "123456" << 4 << "1234" << "3456";
    QTest::newRow("empty") << "" << 3 << "   " << "   ";
}

void ReportTests::alignments()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(zarnel::report::alignLeft(text, width), left);
    QCOMPARE(zarnel::report::alignRight(text, width), right);
    // trimText strips tabs and CR/LF as well as spaces.
    QCOMPARE(zarnel::report::trimText(QStringLiteral("\t 7,50 \r\n")), QStringLiteral("7,50"));
}

void ReportTests::textStartsWithGeometryAndPageHeader()
{
    TestHome home;
    writeStub(home.file("mlq.dll"), 64);
    ReportPackage p(home.file("mlq.dll"));
    p.starter = nullptr;
    const QString path = home.file("impresso.exe");
    p.BeginPackage(path);
    writeReportGeometry(p);
    writeEvaluationReport(p, evaluation(3, false), QStringLiteral("LABORATÓRIO X"));
    p.FinishPackage(path);
    const PackageParts parts = readPackage(path);
    // After the geometry come a form feed and an 80-wide rule. Header lines carry control byte 2
    // and body lines carry control byte 3.
    QVERIFY(parts.text.startsWith(QByteArray("066\r\n080\r\n\f\r\n\x02") + QByteArray(80, '=') + "\r\n"));
    const QStringList l = parts.lines;
    QCOMPARE(l.at(4), QStringLiteral("\x02Zarnel 4.0 QUELRA   -   Relatório de Avaliação"));
    QCOMPARE(l.at(5), QStringLiteral("\x02Laboratório: LABORATÓRIO X"));
    // Avaliador is 80 wide, so ANA is followed by 77 blanks.
    QCOMPARE(l.at(6), QStringLiteral("\x02" "Avaliador  : ANA") + QString(77, ' '));
    QCOMPARE(l.at(8), QStringLiteral("\x03 "));
    QCOMPARE(l.at(9), QStringLiteral("\x03" "Avaliação : 12   Realizada em: 05/03/2004"));
    QCOMPARE(l.at(18), QStringLiteral("\x03" "Idade     : 23 anos     Sexo: M     Peso: 71,50Kg"));
    // An empty field prints as blanks of its width.
    QCOMPARE(l.at(10), QStringLiteral("\x03" "N.Avaliado:      Nome        : ") + QString(50, ' '));
    // Every line is one of the kinds (or a command inside a graph block).
    bool inGraph = false;
    for (const QString& line : l.mid(2)) {
        // The graph delimiter line alone opens or closes a block, and inside a block every command
        // starts with p, l or t.
        if (line == QStringLiteral("\x1a")) {
            inGraph = !inGraph;
            continue;
        }
        if (inGraph)
            QVERIFY2(QStringLiteral("plt").contains(line.at(0)), qPrintable(line));
        else
            QVERIFY2(line == QStringLiteral("\f") || line.startsWith(QChar(2)) || line.startsWith(QChar(3)), qPrintable(line));
    }
    // Every graph block that is opened is also closed.
    QVERIFY(!inGraph);
}

// Page one holds 23 split rows and each later page holds 56, so 79 = 23 + 56 fills two pages and
// 80 needs a third. Each evaluation starts a new page: 3, 5 and 2 splits give three pages, and 30
// then 4 give 23, 7 and 4 rows on three pages.
void ReportTests::pagesOfSplitTables_data()
{
    QTest::addColumn<QList<int>>("splitsPerEvaluation");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rowsOnLastPage");
    QTest::newRow("three short") << QList<int>{3, 5, 2} << 3 << 2;
    QTest::newRow("23 fit on page one") << QList<int>{23} << 1 << 23;
    QTest::newRow("24th starts page two") << QList<int>{24} << 2 << 1;
    QTest::newRow("79 fill two pages") << QList<int>{79} << 2 << 56;
    QTest::newRow("80 need a third") << QList<int>{80} << 3 << 1;
    QTest::newRow("continuation then next") << QList<int>{30, 4} << 3 << 4;
}

void ReportTests::pagesOfSplitTables()
{
    QFETCH(QList<int>, splitsPerEvaluation);
    QFETCH(int, pages);
    QFETCH(int, rowsOnLastPage);
    QList<EvaluationInput> evs;
    for (int n : splitsPerEvaluation)
        evs << evaluation(n, true);
    const QStringList l = reportLines(evs);
    QCOMPARE(pageBreaks(l), pages);
    // Each page: page header, at most one heading, rows; count physical lines.
    QList<QStringList> byPage;
    bool inGraph = false;
    // l.mid(2) skips the geometry lines, so the first line seen is a form feed and byPage already
    // has a page when lines are appended.
    for (const QString& line : l.mid(2)) {
        if (line == QStringLiteral("\f")) {
            byPage.append(QStringList());
            continue;
        }
        if (line == QStringLiteral("\x1a")) {
            inGraph = !inGraph;
            continue;
        }
        // Graph commands are not printed lines, so they stay out of the per-page count.
        if (!inGraph)
            byPage.last() << line;
    }
    for (const QStringList& page : byPage) {
        QVERIFY2(page.size() <= 66, qPrintable(QString::number(page.size())));
        // Every page, continuation pages included, repeats the table heading exactly once.
        QCOMPARE(page.count(QStringLiteral("\x03Seq. -     M -      T -    m/s -   Km/h -   m/s2")), 1);
    }
    const QStringList& last = byPage.last();
    const int heading = last.indexOf(QStringLiteral("\x03Seq. -     M -      T -    m/s -   Km/h -   m/s2"));
    QCOMPARE(last.size() - heading - 1, rowsOnLastPage);
    // A page that overflows is filled to the full 66 lines.
    if (pages > 1 && splitsPerEvaluation.size() == 1)
        QCOMPARE(byPage.first().size(), 66);
}

void ReportTests::reactionSplit()
{
    // A leading Sequencia 0 split prints as the reaction time line, not as a table row. Only split
    // 1 shows as a row, and no row 0 appears.
    const QStringList with = reportLines({evaluation(3, true)});
    QCOMPARE(bodyLinesStartingWith(with, QStringLiteral("T. de Reação")),
             QStringList{QStringLiteral("T. de Reação  ( ms )   :     180")});
    QCOMPARE(bodyLinesStartingWith(with, QStringLiteral("   1 - ")).size(), 1);
    QVERIFY(bodyLinesStartingWith(with, QStringLiteral("   0 - ")).isEmpty());

    const QStringList without = reportLines({evaluation(3, false)});
    QVERIFY(bodyLinesStartingWith(without, QStringLiteral("T. de Reação")).isEmpty());
    const int fadiga = findLine(without, QStringLiteral("\x03Ind. de Fadiga"));
    QVERIFY(fadiga > 0);
    // Without a reaction split, the line after Ind. de Fadiga is the blank body line, so no empty
    // reaction line is left.
    QCOMPARE(without.at(fadiga + 1), QStringLiteral("\x03 "));
    // A Sequencia 0 that is not the first split is a split like the others.
    EvaluationInput odd = evaluation(2, false);
    odd.splits << split(0, 5.0);
    const QStringList l = reportLines({odd});
    QVERIFY(bodyLinesStartingWith(l, QStringLiteral("T. de Reação")).isEmpty());
    QCOMPARE(bodyLinesStartingWith(l, QStringLiteral("   0 - ")).size(), 1);
}

void ReportTests::observationWrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Thirteen three-character words make 39 characters. Repeated and cut to 120, they break at 48
    // and 96, and each line ends on the space after a word.
    const QString words = QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx yz ").repeated(4).left(120);
    QTest::newRow("120 of short words")
        << words
        << QStringList{words.mid(0, 48), words.mid(48, 48), words.mid(96)};
    // CR/LF, tabs and runs of spaces collapse to single spaces, and the text flows on.
    QTest::newRow("line breaks flow") << QStringLiteral("primeira linha\r\nsegunda\tlinha   fim")
                                      << QStringList{QStringLiteral("primeira linha segunda linha fim")};
    // The 45 a's and the hyphen make 46 characters, and the b's do not fit after them, so the cut
    // falls right after the hyphen.
    QTest::newRow("hyphen is a cut point")
        << QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-bbbbbbbbbb")
        << QStringList{QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-"), QStringLiteral("bbbbbbbbbb")};
    // A word longer than a line is not broken; it stays whole with its trailing space.
    QTest::newRow("long word runs to the first cut")
        << QString(60, 'x') + QStringLiteral(" fim")
        << QStringList{QString(60, 'x') + QLatin1Char(' '), QStringLiteral("fim")};
    const QString before = QString(40, 'a') + QLatin1Char(' ');
    const QString quoted = QStringLiteral("\"dentro de uma citação longa\"");
    // The quoted phrase does not fit after the first 41 characters. It moves whole to the next
    // line instead of breaking at its inner spaces.
    QTest::newRow("quote never split") << before + quoted + QStringLiteral(" depois")
                                       << QStringList{before, quoted + QStringLiteral(" depois")};
    // The apostrophe inside D'AVILA does not open a quotation, so the break comes after D'AVILA as
    // it would after any word.
    QTest::newRow("lone apostrophe is a letter")
        << QStringLiteral("atleta D'AVILA ") + QString(40, 'b') + QStringLiteral(" ccc ddd")
        << QStringList{QStringLiteral("atleta D'AVILA "), QString(40, 'b') + QStringLiteral(" ccc ddd")};
    QTest::newRow("empty") << QString() << QStringList{};
}

void ReportTests::observationWrapping()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(zarnel::report::wrapObservation(text), lines);
}

void ReportTests::observationLinesInTheReport()
{
    // Four 46-character pieces go in, but only three lines are printed. The first follows
    // Observação:, the next two are indented 12 blanks to sit under it, and the fourth piece,
    // perdida, is dropped.
    const QString four = QString(45, 'a') + QLatin1Char(' ') + QString(45, 'b') + QLatin1Char(' ') + QString(45, 'c')
                         + QLatin1Char(' ') + QStringLiteral("perdida");
    const QStringList l = reportLines({evaluation(1, false, four)});
    const int at = findLine(l, QStringLiteral("\x03Observação: "));
    QVERIFY(at > 0);
    QCOMPARE(l.at(at), QStringLiteral("\x03Observação: ") + QString(45, 'a') + QLatin1Char(' '));
    QCOMPARE(l.at(at + 1), QStringLiteral("\x03") + QString(12, ' ') + QString(45, 'b') + QLatin1Char(' '));
    QCOMPARE(l.at(at + 2), QStringLiteral("\x03") + QString(12, ' ') + QString(45, 'c') + QLatin1Char(' '));
    QVERIFY(!l.join(QString()).contains(QStringLiteral("perdida")));

    const QStringList empty = reportLines({evaluation(1, false)});
    const int e = empty.indexOf(QStringLiteral("\x03Observação: "));
    QVERIFY(e > 0);
    // An empty observation still prints the label line and an indented blank line after it.
    QCOMPARE(empty.at(e + 1), QStringLiteral("\x03") + QString(12, ' '));
}

void ReportTests::graphRanges_data()
{
    QTest::addColumn<int>("maxSeq");
    QTest::addColumn<double>("minMs");
    QTest::addColumn<double>("maxMs");
    QTest::addColumn<QList<double>>("x");      // XMin, XMax, XStep, XScale
    QTest::addColumn<QList<double>>("y");      // YMin, YMax, YStep, YScale
    // XScale is 500 over the X span and YScale is 189 over the Y span. So 4 intervals give 500/4 =
    // 125, a YMax of 5 gives 189/5 = 37.8, and -2..7 gives 189/9 = 21. Y bounds widen to whole
    // numbers, such as -1.5 to -2 and 6.2 to 7. XMax can exceed the interval count: 10 intervals
    // span 0..20, and 25 span 0..30 with step 2.
    QTest::newRow("4.2 / 3.1, 4 intervals") << 4 << 3.1 << 4.2 << QList<double>{0, 4, 1, 125} << QList<double>{0, 5, 1, 37.8};
    QTest::newRow("8.7, 10 intervals") << 10 << 2.0 << 8.7 << QList<double>{0, 20, 1, 25} << QList<double>{0, 9, 1, 21};
    QTest::newRow("12.3, 25 intervals") << 25 << 1.0 << 12.3 << QList<double>{0, 30, 2, 500.0 / 30} << QList<double>{0, 14, 2, 13.5};
    QTest::newRow("one interval") << 1 << 5.0 << 5.0 << QList<double>{0, 1, 1, 500} << QList<double>{0, 5, 1, 37.8};
    QTest::newRow("negative speed") << 3 << -1.5 << 6.2 << QList<double>{0, 3, 1, 500.0 / 3} << QList<double>{-2, 7, 1, 21};
}

void ReportTests::graphRanges()
{
    QFETCH(int, maxSeq);
    QFETCH(double, minMs);
    QFETCH(double, maxMs);
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    const zarnel::report::GraphRanges r = zarnel::report::graphRanges(maxSeq, minMs, maxMs);
    // Expected values are cast to the float and int types of GraphRanges, so QCOMPARE compares
    // like types.
    QCOMPARE(r.XMin, float(x[0]));
    QCOMPARE(r.XMax, float(x[1]));
    QCOMPARE(r.XStep, int(x[2]));
    QCOMPARE(r.XScale, float(x[3]));
    QCOMPARE(r.YMin, float(y[0]));
    QCOMPARE(r.YMax, float(y[1]));
    QCOMPARE(r.YStep, int(y[2]));
    QCOMPARE(r.YScale, float(y[3]));
}

void ReportTests::graphCommandsOfFourIntervals()
{
    // The plot runs from x 480 to 980, with y 694 as zero and 505 as the top, matching the 500 and
    // 189 of graphRanges. Interval n sits at 480 + 125n and speed v at 694 - 37.8v. So 3.1 at
    // interval 1 is 694 - 117.18 = 576.82, drawn at (605, 577).
    const QList<zarnel::report::GraphPoint> pts{{1, 3.1}, {2, 3.8}, {3, 4.0}, {4, 4.2}};
    const QStringList c = zarnel::report::speedGraphCommands(pts, QStringLiteral("M/S"));
    // Ticks: five horizontal (three commands each), label, axis.
    QCOMPARE(c.at(0), QStringLiteral("p480,505,480,694"));
    QCOMPARE(c.at(1), QStringLiteral("p480,694,480,694"));
    // Interval labels sit 35 left of their tick and 5 below the axis, right-aligned in five
    // characters.
    QCOMPARE(c.at(2), QStringLiteral("t445,699,40,10,    0"));
    QCOMPARE(c.at(14), QStringLiteral("t945,699,40,10,    4"));
    QCOMPARE(c.at(15), QStringLiteral("t915,710,70,10,(Intervalo)"));
    QCOMPARE(c.at(16), QStringLiteral("p980,694,480,694"));
    QCOMPARE(c.at(17), QStringLiteral("p980,694,477,694"));
    // c[16] draws the X axis. Speed labels carry one decimal with a comma and sit 5 above their y,
    // as with 0,0 at 689 and 5,0 at 500.
    QCOMPARE(c.at(18), QStringLiteral("t440,689,39,10,  0,0"));
    QVERIFY(c.contains(QStringLiteral("t440,500,39,10,  5,0")));
    QVERIFY(c.contains(QStringLiteral("t440,487,39,10,(M/S)")));
    QVERIFY(c.contains(QStringLiteral("p480,505,480,694")));
    // The curve: from interval 0 on the zero line, the last point at (980, 535).
    const QStringList curve = c.filter(QRegularExpression(QStringLiteral("^l")));
    QCOMPARE(curve.size(), 4);
    QCOMPARE(curve.first(), QStringLiteral("l480,694,605,577"));
    QCOMPARE(curve.last(), QStringLiteral("l855,543,980,535"));
    // Everything stays within X 440..985 and Y 487..720.
    for (const QString& cmd : c) {
        const QStringList n = cmd.mid(1).split(QLatin1Char(','));
        QVERIFY2(n[0].toInt() >= 440 && n[0].toInt() <= 985, qPrintable(cmd));
        QVERIFY2(n[1].toInt() >= 487 && n[1].toInt() <= 720, qPrintable(cmd));
    }
}

void ReportTests::graphOfSplitsWithoutReactionStartsAtOne()
{
    // With a reaction split and four more, the curve still has four segments and its first ends at
    // x 605, interval 1, so the reaction split is not plotted.
    const QStringList l = reportLines({evaluation(4, true)});
    const int open = l.indexOf(QStringLiteral("\x1a"));
    const int close = l.indexOf(QStringLiteral("\x1a"), open + 1);
    QVERIFY(open > 0 && close > open);
    const QStringList curve = l.mid(open + 1, close - open - 1).filter(QRegularExpression(QStringLiteral("^l")));
    QCOMPARE(curve.size(), 4);
    QVERIFY(curve.first().startsWith(QStringLiteral("l480,694,605,")));

    // No split at all: no graph block, the text is still complete.
    const QStringList none = reportLines({evaluation(0, false)});
    QCOMPARE(none.count(QStringLiteral("\x1a")), 0);
    QVERIFY(none.contains(QStringLiteral("\x03Seq. -     M -      T -    m/s -   Km/h -   m/s2")) == false);
}

void ReportTests::storedEvaluationUsesThePrintersFormats()
{
    TestHome home;
    // Builds the input from real tables: maval is the master and saval its detail, linked on
    // Avaliacao, and the total-time text format is attached before either table is opened.
    Store store(home.file("zarnel.db"), schema::all());
    Table maval(store, printfields::maval());
    Table saval(store, printfields::saval());
    printfields::attachTotalTimeText(maval);
    saval.setMaster(&maval, QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
    maval.open();
    saval.open();
    maval.append();
    maval.fieldByName("Avaliacao").setValue(7);
    maval.fieldByName("Data").setValue(QDate(2004, 1, 2));
    // 65432 ms becomes 01:05.432, 9 characters wide.
    maval.fieldByName("Tempototal").setValue(65432);
    maval.fieldByName("Velocidademaxima").setValue(7.5);
    maval.fieldByName("Observacoes").setValue(QStringLiteral("linha um\r\nlinha dois"));
    maval.post();
    // Each detail row fills fields 0 to 3 from its first four values, and a fifth value goes to
    // field 4. The reaction row has only four values, so its field 4 is never set.
    const QList<QVariantList> rows{{7, 0, 10, 180}, {7, 1, 10, 1500, 6.66667}, {7, 2, 10, 1300, 7.6923}};
    for (const QVariantList& r : rows) {
        saval.append();
        for (int i = 0; i < r.size(); ++i)
            saval.field(i < 4 ? i : 4).setValue(r[i]);
        saval.post();
    }
    maval.first();
    const EvaluationInput in = evaluationInput(maval, saval);
    QCOMPARE(in.field("Tempototal").text, QStringLiteral("01:05.432"));
    QCOMPARE(in.field("Tempototal").width, 9);
    QCOMPARE(in.field("Velocidademaxima").text, QStringLiteral("7,50"));
    QCOMPARE(in.field("Data").text, QStringLiteral("02/01/2004"));
    QCOMPARE(in.splits.size(), 3);
    // 6.66667 shows with one decimal as 6,7.
    QCOMPARE(in.splits[1].msText.text, QStringLiteral("6,7"));
    const QStringList l = reportLines({in});
    QVERIFY(l.contains(QStringLiteral("\x03T.Total   : 01:05.432")));
    // Velocidademaxima prints as 7,50 in its column, and fields with no value print as blanks of
    // their width.
    QVERIFY(l.contains(QStringLiteral("\x03m/s  :    7,50 -        -       ")));
    QVERIFY(l.contains(QStringLiteral("\x03T. de Reação  ( ms )   :     180")));
    QVERIFY(l.contains(QStringLiteral("\x03   1 -    10 -   1500 -    6,7 -        -       ")));
    // The CR/LF in the stored observation flows into a single line.
    QVERIFY(l.contains(QStringLiteral("\x03Observação: linha um linha dois")));
}

// Runs every ReportTests slot with its data rows, returning non-zero when any test fails.
int runReportTests(int argc, char** argv)
{
    ReportTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_report.moc"
