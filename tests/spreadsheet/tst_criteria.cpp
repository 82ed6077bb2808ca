// The criteria list and the filter: every operator on every class of field,
// invalid values, and the filter running as the table's filter callback.
#include "SheetFixture.h"
#include "data/Record.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaFilter.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

// Covers the list's entry format, the dialog text cleaning, a table of operator cases per field
// type, the removal of invalid entries and the filter installed on a table.
class CriteriaTest : public QObject {
    Q_OBJECT
private slots:
    void listKeepsOneEntryPerField();
    void dialogTextIsUpperCasedAndTrimmed();
    void comparison_data();
    void comparison();
    void invalidEntryIsRemovedAndLaterFieldsStillHold();
    void allCriteriaMustHold();
    void filterOnTheTable();
};

// An entry is stored as the operator digit followed by the value text, one entry per field; a
// second set on the same field replaces it.
void CriteriaTest::listKeepsOneEntryPerField()
{
    CriteriaList l;
    QVERIFY(l.isEmpty());
    l.set("Tipo", 2, "SPRINT");
    QCOMPARE(l.entry("Tipo"), QString("2SPRINT"));
    QCOMPARE(l.operatorOf("Tipo"), 2);
    QCOMPARE(l.valueOf("Tipo"), QString("SPRINT"));
    l.set("Tipo", 0, "CABO");
    QCOMPARE(l.count(), 1);
    QCOMPARE(l.entry("Tipo"), QString("0CABO"));
    const quint64 v = l.version();
    // An empty value removes the field's entry, and the version changes.
    l.set("Tipo", 1, "");
    QVERIFY(!l.has("Tipo"));
    QVERIFY(l.version() != v);
    // An entry of just the operator digit, with no value, leaves nothing stored.
    l.setEntry("Data", "3");
    QVERIFY(l.isEmpty());
    // The first character is the operator (3) and the rest, 01/01/2004, is the value.
    l.setEntry("Data", "301/01/2004");
    QCOMPARE(l.operatorOf("Data"), 3);
    QCOMPARE(l.valueOf("Data"), QString("01/01/2004"));
    l.clear();
    QVERIFY(l.isEmpty());
}

void CriteriaTest::dialogTextIsUpperCasedAndTrimmed()
{
    // Letters are upper-cased, accents kept, and whitespace and control characters are trimmed at
    // both ends; blank text gives a null QString.
    QCOMPARE(criterionText("  são paulo\t\n"), QString("SÃO PAULO"));
    QCOMPARE(criterionText("\x01 ação \x02"), QString("AÇÃO"));
    QCOMPARE(criterionText("   "), QString());
}

void CriteriaTest::comparison_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("kept"); // the entry is still in the list afterwards

    // A null QVariant as stored value leaves the field empty in the record.
    const QVariant none;
    // integer
    QTest::newRow("int = equal") << "Avaliacao" << 0 << "12" << QVariant(12) << true << true;
    QTest::newRow("int = other") << "Avaliacao" << 0 << "12" << QVariant(13) << false << true;
    QTest::newRow("int = signed") << "Avaliacao" << 0 << "+12" << QVariant(12) << true << true;
    QTest::newRow("int starts") << "Avaliacao" << 1 << "1" << QVariant(12) << true << true;
    QTest::newRow("int starts no") << "Avaliacao" << 1 << "2" << QVariant(12) << false << true;
    QTest::newRow("int contains") << "Avaliacao" << 2 << "2" << QVariant(123) << true << true;
    QTest::newRow("int >= same") << "Avaliacao" << 3 << "10" << QVariant(10) << true << true;
    QTest::newRow("int >= below") << "Avaliacao" << 3 << "10" << QVariant(9) << false << true;
    QTest::newRow("int <= above") << "Avaliacao" << 4 << "10" << QVariant(11) << false << true;
    // An empty integer field compares as 0.
    QTest::newRow("int empty reads 0") << "Avaliadoidade" << 0 << "0" << none << true << true;
    // A value that does not parse for the field's type (text, a decimal, beyond the integer range)
    // lets the record pass and drops the entry from the list.
    QTest::newRow("int text removed") << "Avaliacao" << 0 << "ABC" << QVariant(12) << true << false;
    QTest::newRow("int decimal removed") << "Avaliacao" << 3 << "1,5" << QVariant(12) << true << false;
    QTest::newRow("int too big removed") << "Avaliacao" << 0 << "99999999999" << QVariant(12) << true << false;
    // floating point
    QTest::newRow("float = 7,5") << "Velocidademaxima" << 0 << "7,5" << QVariant(7.5) << true << true;
    // Equality on floating fields is exact: 7.5000001 does not equal 7,5.
    QTest::newRow("float = near") << "Velocidademaxima" << 0 << "7,5" << QVariant(7.5000001) << false << true;
    // Starts-with and contains compare against the display text with a decimal comma, so 7.5 shown
    // as 7,50 contains ",50".
    QTest::newRow("float starts display") << "Velocidademaxima" << 1 << "7,5" << QVariant(7.5) << true << true;
    QTest::newRow("float contains display") << "Velocidademaxima" << 2 << ",50" << QVariant(7.5) << true << true;
    QTest::newRow("float >=") << "Velocidademaxima" << 3 << "7,5" << QVariant(8.0) << true << true;
    QTest::newRow("float <=") << "Velocidademaxima" << 4 << "7,5" << QVariant(8.0) << false << true;
    // A whole number is a valid value on a floating field: 70.25 is at least 70.
    QTest::newRow("float whole value") << "Avaliadopesokg" << 3 << "70" << QVariant(70.25) << true << true;
    QTest::newRow("float empty reads 0") << "fadiga" << 4 << "0" << none << true << true;
    // A dot as decimal separator is invalid and drops the entry.
    QTest::newRow("float dot removed") << "Velocidademaxima" << 0 << "7.5" << QVariant(7.5) << true << false;
    QTest::newRow("float text removed") << "Velocidademaxima" << 3 << "'; DROP" << QVariant(7.5) << true << false;
    // date
    QTest::newRow("date =") << "Data" << 0 << "01/01/2004" << QVariant(QDate(2004, 1, 1)) << true << true;
    QTest::newRow("date >= same day") << "Data" << 3 << "01/01/2004" << QVariant(QDate(2004, 1, 1)) << true << true;
    QTest::newRow("date >= before") << "Data" << 3 << "01/01/2004" << QVariant(QDate(2003, 12, 31)) << false << true;
    QTest::newRow("date <=") << "Data" << 4 << "01/01/2004" << QVariant(QDate(2003, 12, 31)) << true << true;
    // Contains on a date works on the text dd/mm/yyyy, while equality needs a whole date, so
    // "/2004" is dropped under operator 0.
    QTest::newRow("date contains /2004") << "Data" << 2 << "/2004" << QVariant(QDate(2004, 6, 15)) << true << true;
    QTest::newRow("date contains /2004 no") << "Data" << 2 << "/2004" << QVariant(QDate(2005, 6, 15)) << false << true;
    QTest::newRow("date starts any text") << "Data" << 1 << "15/06" << QVariant(QDate(2004, 6, 15)) << true << true;
    QTest::newRow("date = text removed") << "Data" << 0 << "/2004" << QVariant(QDate(2004, 6, 15)) << true << false;
    // An empty date passes at most 01/01/1900.
    QTest::newRow("date empty <=") << "AvaliadoNascimento" << 4 << "01/01/1900" << none << true << true;
    // total time: display text mm:ss.zzz, value a whole number
    QTest::newRow("time starts 00") << "Tempototal" << 1 << "00" << QVariant(59999) << true << true;
    QTest::newRow("time starts 00 no") << "Tempototal" << 1 << "00" << QVariant(60000) << false << true;
    // Comparisons other than on text take the whole number, so the display text under equality is
    // invalid.
    QTest::newRow("time display removed") << "Tempototal" << 0 << "00:59.999" << QVariant(59999) << true << false;
    QTest::newRow("time >= ms") << "Tempototal" << 3 << "6000" << QVariant(6180) << true << true;
    // text
    QTest::newRow("text = any case") << "AvaliadoNome" << 0 << "ABCDE" << QVariant("abcde") << true << true;
    QTest::newRow("text = accents") << "AvaliadoNome" << 0 << "JOSÉ" << QVariant("José") << true << true;
    QTest::newRow("text starts abcde") << "AvaliadoNome" << 1 << "ABC" << QVariant("abcde") << true << true;
    QTest::newRow("text starts ABC") << "AvaliadoNome" << 1 << "ABC" << QVariant("ABC") << true << true;
    QTest::newRow("text starts no") << "AvaliadoNome" << 1 << "ABC" << QVariant("xabc") << false << true;
    QTest::newRow("text contains") << "AvaliadoNome" << 2 << "BC" << QVariant("abcd") << true << true;
    QTest::newRow("text contains accents") << "AvaliadoNome" << 2 << "ÇÃO" << QVariant("Ação") << true << true;
    // Quotes and % are matched literally, and an injection text is only compared as text.
    QTest::newRow("text contains quotes") << "AvaliadoNome" << 2 << "'%\"" << QVariant("a'%\"b") << true << true;
    QTest::newRow("text = injection") << "AvaliadoNome" << 0 << "' OR '1'='1" << QVariant("ANA") << false << true;
    // At least and at most on text are case-sensitive: lower-case "abc" sorts after "ABC".
    QTest::newRow("text >= lower after upper") << "AvaliadoNome" << 3 << "ABC" << QVariant("abc") << true << true;
    QTest::newRow("text <= lower after upper") << "AvaliadoNome" << 4 << "ABC" << QVariant("abc") << false << true;
    QTest::newRow("text >= smaller") << "AvaliadoNome" << 3 << "B" << QVariant("ABC") << false << true;
    // A prefix sorts first: "ABC" is at most "ABCD".
    QTest::newRow("text <= prefix first") << "AvaliadoNome" << 4 << "ABCD" << QVariant("ABC") << true << true;
    // A 5000-character value stays as a criterion and simply does not match.
    QTest::newRow("text long value") << "AvaliadoNome" << 2 << QString(5000, 'X') << QVariant("XX") << false << true;
}

void CriteriaTest::comparison()
{
    QFETCH(QString, field);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QVariant, stored);
    QFETCH(bool, accepted);
    QFETCH(bool, kept);

    SheetFixture fx;
    Table& m = fx.db->maval();
    CriteriaList list;
    list.set(field, op, value);
    CriteriaFilter filter(list, m);
    // A record built from the table's definition only, never stored; Avaliacao is set so the
    // record has a key.
    Record r(&m.def());
    r.setValue("Avaliacao", 1);
    r.setValue(field, stored);
    QCOMPARE(filter(r), accepted);
    // kept tells whether the filter call dropped the entry as invalid.
    QCOMPARE(list.has(field), kept);
}

void CriteriaTest::invalidEntryIsRemovedAndLaterFieldsStillHold()
{
    // "?" on the total time stores its display text, which is not a whole
    // number: the entry goes at the first record, and the criterion of a
    // later field still decides that very record.
    SheetFixture fx;
    Table& m = fx.db->maval();
    CriteriaList list;
    list.set("Tempototal", 0, "00:06.180");
    list.set("fadiga", 3, "50");
    CriteriaFilter filter(list, m);
    Record low(&m.def());
    low.setValue("Tempototal", 6180);
    low.setValue("fadiga", 10.0);
    // low fails on fadiga at least 50 (it has 10), not on the removed total-time entry.
    QVERIFY(!filter(low));
    QVERIFY(!list.has("Tempototal"));
    QCOMPARE(list.count(), 1);
    Record high = low;
    high.setValue("fadiga", 60.0);
    QVERIFY(filter(high));
}

// Every entry must hold for a record to pass; an empty list lets every record pass.
void CriteriaTest::allCriteriaMustHold()
{
    SheetFixture fx;
    Table& m = fx.db->maval();
    CriteriaList list;
    list.set("Tipo", 0, "CABO");
    list.set("Avaliadopesokg", 3, "70");
    CriteriaFilter filter(list, m);
    Record r(&m.def());
    // "Cabo" matches "CABO" since text equality ignores case.
    r.setValue("Tipo", "Cabo");
    r.setValue("Avaliadopesokg", 72.0);
    QVERIFY(filter(r));
    r.setValue("Avaliadopesokg", 69.0);
    QVERIFY(!filter(r));
    r.setValue("Avaliadopesokg", 72.0);
    r.setValue("Tipo", "Telemetria");
    QVERIFY(!filter(r));
    list.clear();
    QVERIFY(filter(r));
}

void CriteriaTest::filterOnTheTable()
{
    SheetFixture fx;
    fx.addEvaluation(1, {{"Tipo", "Cabo"}, {"Data", QDate(2003, 5, 1)}});
    fx.addEvaluation(2, {{"Tipo", "Telemetria"}, {"Data", QDate(2004, 5, 1)}});
    fx.addEvaluation(3, {{"Tipo", "cabo"}, {"Data", QDate(2004, 7, 1)}});
    Table& m = fx.db->maval();
    CriteriaList list;
    // attachCriteriaFilter installs the list as the table's filter callback; nothing is hidden
    // until setFiltered(true), and the count is read after a refresh each time the list changes.
    attachCriteriaFilter(m, list);
    m.setFiltered(true);
    QCOMPARE(m.recordCount(), 3);
    list.set("Tipo", 0, "CABO");
    m.refresh();
    // Evaluations 1 and 3 match CABO, case ignored.
    QCOMPARE(m.recordCount(), 2);
    list.set("Data", 2, "/2004");
    m.refresh();
    // Only evaluation 3 is both a cabo and from 2004.
    QCOMPARE(m.recordCount(), 1);
    QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 3);
    // Unfiltered, all three rows show even though the list still holds two entries.
    m.setFiltered(false);
    QCOMPARE(m.recordCount(), 3);
}

QObject* makeCriteriaTest() { return new CriteriaTest; }
#include "tst_criteria.moc"
