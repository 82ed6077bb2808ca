// Lists: query text from the chosen columns, column widths, geometry and pages.
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "print/ListQuery.h"
#include "print/ListReport.h"
#include "print/ReportPackage.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Builds a real package in a throwaway home and reads its text back as lines. The stub is a
// 32-byte mlq.dll, and the list is written at the given width between BeginPackage and
// FinishPackage. The first two lines returned hold the geometry: width 14 yields 040 and 080.
QStringList writeListLines(const ListData& list, int width)
{
    TestHome home;
    writeStub(home.file("mlq.dll"), 32);
    ReportPackage p(home.file("mlq.dll"));
    // starter is left empty. PackageTests shows that FinishPackage otherwise hands the finished
    // path to it.
    p.starter = nullptr;
    const QString path = home.file("lista.exe");
    p.BeginPackage(path);
    writeList(p, list, width);
    p.FinishPackage(path);
    return readPackage(path).lines;
}

// Both columns start at width 0 for measureListColumns to fill. The first has the false flag,
// which right-aligns as listCell shows, and an accented label; the second has the true flag and
// left-aligns. Row i holds i and ANA, so the last line of a page shows its own row number.
ListData twoColumns(int rows)
{
    ListData d;
    d.columns = {{QStringLiteral("Avaliação"), false, 0}, {QStringLiteral("Nome"), true, 0}};
    for (int i = 1; i <= rows; ++i)
        d.rows << QStringList{QString::number(i), QStringLiteral("ANA")};
    return d;
}

} // namespace

class ListTests : public QObject {
    Q_OBJECT
private slots:
    void queryText_data();
    void queryText();
    void narrowListIsWidenedTo80();
    void widthsMeasureTrimmedTexts();
    void widestAccepted();
    void pagesOf56Rows_data();
    void pagesOf56Rows();
};

// Each ListItem is label, field and ticked. Only ticked columns enter the SELECT, in column order,
// and only ticked sort items enter ORDER BY, in sort order. In the first row, Idade and the two
// unticked sort entries drop out.
void ListTests::queryText_data()
{
    QTest::addColumn<QList<ListItem>>("columns");
    QTest::addColumn<QList<ListItem>>("sort");
    QTest::addColumn<QString>("text");
    const ListItem av{"Avaliação", "Avaliacao", true}, nome{"Nome", "AvaliadoNome", true},
        tt{"T.ms total", "Tempototal", true}, off{"Idade", "Avaliadoidade", false};
    QTest::newRow("three, sorted by name") << QList<ListItem>{av, off, nome, tt} << QList<ListItem>{{"Avaliação", "Avaliacao", false}, nome, {"T.ms total", "Tempototal", false}}
                                           << "SELECT Avaliacao,AvaliadoNome,Tempototal from s2 ORDER BY AvaliadoNome";
    QTest::newRow("two sort keys") << QList<ListItem>{av, nome} << QList<ListItem>{nome, av}
                                   << "SELECT Avaliacao,AvaliadoNome from s2 ORDER BY AvaliadoNome,Avaliacao";
    // An empty sort list leaves out ORDER BY entirely.
    QTest::newRow("not sorted") << QList<ListItem>{nome} << QList<ListItem>{} << "SELECT AvaliadoNome from s2";
    // The second "Grupo" stands for its own field.
    QTest::newRow("namesakes") << QList<ListItem>{{"Grupo", "GrupoTemporada", true}, {"Grupo", "GrupoN", true}}
                               << QList<ListItem>{{"Grupo", "GrupoN", true}}
                               << "SELECT GrupoTemporada,GrupoN from s2 ORDER BY GrupoN";
    // With nothing ticked, the whole text is empty rather than a SELECT with no fields.
    QTest::newRow("nothing ticked") << QList<ListItem>{off} << QList<ListItem>{} << "";
}

void ListTests::queryText()
{
    QFETCH(QList<ListItem>, columns);
    QFETCH(QList<ListItem>, sort);
    QFETCH(QString, text);
    QCOMPARE(listQueryText(columns, sort), text);
}

// Widths 9 and 4 plus one separator give listWidth 14. Yet the rules are 80 characters and the
// geometry reads 080, so a narrow list prints at 80.
void ListTests::narrowListIsWidenedTo80()
{
    ListData d;
    d.columns = {{QStringLiteral("T.ms total"), false, 0}, {QStringLiteral("Sexo"), true, 0}};
    d.rows = {{QStringLiteral("01:05.432"), QStringLiteral("M")}, {QStringLiteral("00:59.999"), QStringLiteral("F")}};
    measureListColumns(d);
    QCOMPARE(d.columns[0].width, 10); // the label is longer than the 9-character time
    // With a 7-character label, the 9-character time sets the width.
    d.columns[0].label = QStringLiteral("T.total");
    measureListColumns(d);
    QCOMPARE(d.columns[0].width, 9);
    QCOMPARE(d.columns[1].width, 4);
    QCOMPARE(listWidth(d), 14);
    const QStringList l = writeListLines(d, listWidth(d));
    QCOMPARE(l.mid(0, 2), (QStringList{"040", "080"}));
    QCOMPARE(l.at(2), QStringLiteral("\f"));
    // l[3] to l[8] are the six header lines after the form feed. The column header right-aligns
    // T.total in 9 and left-aligns Sexo in 4, and each cell is followed by a space.
    QCOMPARE(l.at(3), QStringLiteral("\x02") + QString(80, '='));
    QCOMPARE(l.at(4), QStringLiteral("\x02Zarnel 4.0 QUELRA   -   Listagem de Avaliações"));
    QCOMPARE(l.at(5), QStringLiteral("\x02"));
    QCOMPARE(l.at(7), QStringLiteral("\x02  T.total Sexo "));
    QCOMPARE(l.at(8), QStringLiteral("\x02") + QString(80, '='));
    // A blank body line opens the rows. Each row is 15 characters after its control byte, one more
    // than listWidth, because every cell, the last included, carries a trailing space.
    QCOMPARE(l.at(9), QStringLiteral("\x03 "));
    QCOMPARE(l.at(10), QStringLiteral("\x03" "01:05.432 M    "));
    QCOMPARE(l.at(10).size(), 1 + 15);
}

// Width comes from the trimmed cell: the padded ANA MARIA trims to 9 characters, which beats the 4
// of Nome.
void ListTests::widthsMeasureTrimmedTexts()
{
    ListData d;
    d.columns = {{QStringLiteral("Nome"), true, 0}};
    d.rows = {{QStringLiteral("  ANA MARIA \t")}, {QStringLiteral("BIA")}};
    measureListColumns(d);
    QCOMPARE(d.columns[0].width, 9);
    // Cells are cut to the width, not trimmed.
    QCOMPARE(listCell(d.columns[0], d.rows[0][0]), QStringLiteral("  ANA MAR "));
    // A false flag right-aligns: 12 is padded to 5, then the separating space follows.
    QCOMPARE(listCell({QStringLiteral("N"), false, 5}, QStringLiteral("12")), QStringLiteral("   12 "));
}

// 150 + 149 plus one separator gives 300. This shows as geometry 150 and 300 and as a
// 300-character rule after its control byte. One more label character gives 301.
void ListTests::widestAccepted()
{
    ListData d;
    d.columns = {{QString(150, 'a'), true, 0}, {QString(149, 'b'), true, 0}};
    d.rows = {{QStringLiteral("x"), QStringLiteral("y")}};
    measureListColumns(d);
    QCOMPARE(listWidth(d), 300);
    const QStringList l = writeListLines(d, listWidth(d));
    QCOMPARE(l.mid(0, 2), (QStringList{"150", "300"}));
    QCOMPARE(l.at(3).size(), 301);
    d.columns[1].label += QLatin1Char('b');
    measureListColumns(d);
    QCOMPARE(listWidth(d), 301);
}

// Rows go 56 to a page. 56 rows fill one page, the 57th opens a second page holding one row, and
// no rows produce no page at all.
void ListTests::pagesOf56Rows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onLast");
    QTest::newRow("one") << 1 << 1 << 1;
    QTest::newRow("56 fill one page") << 56 << 1 << 56;
    QTest::newRow("57 need two") << 57 << 2 << 1;
    QTest::newRow("none") << 0 << 0 << 0;
}

void ListTests::pagesOf56Rows()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, onLast);
    ListData d = twoColumns(rows);
    measureListColumns(d);
    const QStringList l = writeListLines(d, listWidth(d));
    QCOMPARE(pageBreaks(l), pages);
    // With no page there is no form feed to count from.
    if (!pages)
        return;
    const int lastBreak = int(l.lastIndexOf(QStringLiteral("\f")));
    QCOMPARE(l.size() - lastBreak - 1 - 6, onLast + 1); // six header lines after FF, the blank body line, rows
    // The first field of the final line is the highest row number, so the last row written ends
    // the package.
    QCOMPARE(l.last().mid(1).trimmed().section(' ', 0, 0), QString::number(rows));
}

// Runs every private slot of ListTests, feeding each _data table row by row. It returns non-zero
// when any test fails.
int runListTests(int argc, char** argv)
{
    ListTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_list.moc"
