// The spreadsheet's actions on the shown evaluations: averages, extremes
// and deletion.
#include "SheetFixture.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaFilter.h"
#include "spreadsheet/SheetActions.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Builds the seven figures of one evaluation that averagesText reads, keyed by field name.
QVariantMap figures(double vmax, double vmin, double vmed, double amax, double amin, double amed, double fadiga)
{
    return {{"Velocidademaxima", vmax}, {"Velocidademinima", vmin}, {"Velocidademedia", vmed},
            {"Aceleracaomaxima", amax}, {"Aceleracaominima", amin}, {"Aceleracaomedia", amed},
            {"fadiga", fadiga}};
}
} // namespace

class SheetActionsTest : public QObject {
    Q_OBJECT
private slots:
    void averages_data();
    void averages();
    void averagesRespectTheCriteria();
    void extremes_data();
    void extremes();
    void extremeAllowedOnNumbersOnly();
    void deleteTakesTheSplitsToo();
    void deleteTheOnlyEvaluation();
};

void SheetActionsTest::averages_data()
{
    QTest::addColumn<QList<QVariantMap>>("evaluations");
    QTest::addColumn<QString>("text");
    // With no evaluations every figure prints 0,00 instead of failing on an empty table.
    QTest::newRow("none") << QList<QVariantMap>{}
                          << "Média das avaliações\n"
                             "Velocidade  (M/S) -> Max:    0,00 Min:    0,00 Med:    0,00\n"
                             "Velocidade (Km/h) -> Max:    0,00 Min:    0,00 Med:    0,00\n"
                             "Aceleração (M/S²) -> Max:    0,00 Min:    0,00 Med:    0,00\n"
                             "%Fadiga           -> Med:    0,00";
    // The Km/h line is the M/S line times 3.6: 10 gives 36,00, 5 gives 18,00 and 7,5 gives 27,00.
    QTest::newRow("one") << QList<QVariantMap>{figures(10, 5, 7.5, 5, 2.5, 3.75, 50)}
                         << "Média das avaliações\n"
                            "Velocidade  (M/S) -> Max:   10,00 Min:    5,00 Med:    7,50\n"
                            "Velocidade (Km/h) -> Max:   36,00 Min:   18,00 Med:   27,00\n"
                            "Aceleração (M/S²) -> Max:    5,00 Min:    2,50 Med:    3,75\n"
                            "%Fadiga           -> Med:   50,00";
    // The third evaluation holds only Velocidademaxima; its missing figures count as 0 yet still
    // divide by 3: Max (10 + 12 + 11) / 3 = 11,00, Min (5 + 6 + 0) / 3 = 3,67, %Fadiga (50 + 50 +
    // 0) / 3 = 33,33, and 11 * 3.6 = 39,60 Km/h.
    QTest::newRow("several") << QList<QVariantMap>{figures(10, 5, 7.5, 5, 2.5, 3.75, 50),
                                                   figures(12, 6, 9, 6, 3, 4.25, 50),
                                                   QVariantMap{{"Velocidademaxima", 11.0}}}
                             << "Média das avaliações\n"
                                "Velocidade  (M/S) -> Max:   11,00 Min:    3,67 Med:    5,50\n"
                                "Velocidade (Km/h) -> Max:   39,60 Min:   13,20 Med:   19,80\n"
                                "Aceleração (M/S²) -> Max:    3,67 Min:    1,83 Med:    2,67\n"
                                "%Fadiga           -> Med:   33,33";
}

void SheetActionsTest::averages()
{
    QFETCH(QList<QVariantMap>, evaluations);
    QFETCH(QString, text);
    SheetFixture fx;
    for (int i = 0; i < evaluations.size(); ++i)
        fx.addEvaluation(i + 1, evaluations[i]);
    Table& m = fx.db->maval();
    // Starting on the first row shows that averagesText walks forward and leaves the cursor on the
    // last row, not where it began.
    m.first();
    QCOMPARE(averagesText(m), text);
    if (!evaluations.isEmpty())
        QCOMPARE(m.recNo(), m.recordCount() - 1); // the walk ends on the last
}

void SheetActionsTest::averagesRespectTheCriteria()
{
    SheetFixture fx;
    QVariantMap a = figures(10, 5, 7.5, 5, 2.5, 3.75, 50);
    a.insert("Tipo", "Cabo");
    QVariantMap b = figures(20, 10, 15, 10, 5, 7.5, 50);
    b.insert("Tipo", "Telemetria");
    fx.addEvaluation(1, a);
    fx.addEvaluation(2, b);
    Table& m = fx.db->maval();
    CriteriaList list;
    attachCriteriaFilter(m, list);
    m.setFiltered(true);
    // The criterion is set after filtering is on and takes effect at refresh; "TELEMETRIA" still
    // picks the "Telemetria" row, so only b's figures remain.
    list.set("Tipo", 0, "TELEMETRIA");
    m.refresh();
    QVERIFY(averagesText(m).contains("Velocidade  (M/S) -> Max:   20,00 Min:   10,00 Med:   15,00"));
}

void SheetActionsTest::extremes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("greatest");
    QTest::addColumn<int>("found");
    // Evaluations 2 and 4 share the greatest speed, 9, and the earlier one wins; evaluation 3 has
    // no fadiga, reads 0 and beats 5, 4 and 3; AvaliadoN 30 on evaluation 4 is the greatest
    // integer.
    QTest::newRow("> tie takes the first") << "Velocidademaxima" << true << 2;
    QTest::newRow("< smallest") << "Velocidademaxima" << false << 1;
    QTest::newRow("< empty reads 0") << "fadiga" << false << 3;
    QTest::newRow("> integer") << "AvaliadoN" << true << 4;
}

void SheetActionsTest::extremes()
{
    QFETCH(QString, field);
    QFETCH(bool, greatest);
    QFETCH(int, found);
    SheetFixture fx;
    fx.addEvaluation(1, {{"Velocidademaxima", 7.0}, {"fadiga", 5.0}, {"AvaliadoN", 20}});
    fx.addEvaluation(2, {{"Velocidademaxima", 9.0}, {"fadiga", 4.0}, {"AvaliadoN", 21}});
    fx.addEvaluation(3, {{"Velocidademaxima", 8.0}, {"AvaliadoN", 19}});
    fx.addEvaluation(4, {{"Velocidademaxima", 9.0}, {"fadiga", 3.0}, {"AvaliadoN", 30}});
    Table& m = fx.db->maval();
    // Fields are passed by their index in the table definition, not by name.
    const int f = m.def().indexOf(field);
    // extremeEvaluation returns the winner's Avaliacao key; jumpToExtreme must then move the
    // cursor there, starting from the first row.
    QCOMPARE(extremeEvaluation(m, f, greatest), found);
    m.first();
    jumpToExtreme(m, f, greatest);
    QCOMPARE(m.fieldByName("Avaliacao").asInteger(), found);
}

void SheetActionsTest::extremeAllowedOnNumbersOnly()
{
    SheetFixture fx;
    Table& m = fx.db->maval();
    for (const char* f : {"Avaliacao", "Tempototal", "Avaliadopesokg", "fadiga"})
        QVERIFY2(extremeAllowed(m, m.def().indexOf(f)), f);
    for (const char* f : {"AvaliadoNome", "Data", "Tipo", "AvaliadoNascimento"})
        QVERIFY2(!extremeAllowed(m, m.def().indexOf(f)), f);
    // On a table with no evaluations, the extreme of an allowed field is -1.
    QCOMPARE(extremeEvaluation(m, m.def().indexOf("fadiga"), true), -1);
}

void SheetActionsTest::deleteTakesTheSplitsToo()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{10, 1000}, {10, 1000}}, 2, 150);
    fx.addEvaluation(2, {}, {{10, 1000}, {10, 900}}, 2, 160);
    Table& m = fx.db->maval();
    // findKey makes evaluation 1 current, which deleteEvaluation removes together with its saval
    // rows.
    m.findKey(1);
    deleteEvaluation(m, fx.db->saval());
    QCOMPARE(fx.storedRows("maval"), 1);
    QCOMPARE(fx.storedRows("saval", "Avaliacao=1"), 0);
    // Evaluation 2 keeps its three stored saval rows; after the delete it becomes current and the
    // split table shows just those three.
    QCOMPARE(fx.storedRows("saval", "Avaliacao=2"), 3);
    QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 2);
    QCOMPARE(fx.db->saval().recordCount(), 3);
}

void SheetActionsTest::deleteTheOnlyEvaluation()
{
    SheetFixture fx;
    fx.addEvaluation(7, {}, {{10, 1000}, {10, 1000}}, 2, 150);
    Table& m = fx.db->maval();
    // With no findKey, the single evaluation 7 is current; deleting it empties both tables in
    // memory and in the store.
    deleteEvaluation(m, fx.db->saval());
    QVERIFY(m.isEmpty());
    QVERIFY(fx.db->saval().isEmpty());
    QCOMPARE(fx.storedRows("maval"), 0);
    QCOMPARE(fx.storedRows("saval"), 0);
    deleteEvaluation(m, fx.db->saval()); // nothing left: nothing happens
}

QObject* makeSheetActionsTest() { return new SheetActionsTest; }
#include "tst_sheetactions.moc"
