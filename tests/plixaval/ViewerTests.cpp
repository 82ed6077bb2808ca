/*
 * Helpers shared by the viewer tests. fillViewerStore writes the athletes and evaluations the
 * tests start from, and storedObservation and typeObservation read and write an observation.
 * ViewerRun drives the window: open must come after the store is filled and changed, because the
 * window is built on the folder there. rowOf maps an evaluation number to an evaluation-grid row,
 * which clickEvaluation and select use to act on the grid as a user would.
 */
#include "ViewerTests.h"
#include "data/DBEdit.h"
#include <QTest>

namespace zarnel::test {

QString storedObservation(ViewerFixture& fx, int evaluation)
{
    Table& m = fx.db->maval();
    // Refreshing before the lookup makes a value the window saved since the last read visible
    // here, instead of the row as it was last read.
    m.refresh();
    return m.findKey(evaluation) ? m.fieldByName(QStringLiteral("Observacoes")).asString() : QStringLiteral("?");
}

void typeObservation(viewer::TForm1& w, const QString& text)
{
    DBMemo* memo = w.observationMemo();
    memo->setPlainText(text);
    // Marking the document modified, as typing would, lets commit treat the text as a change.
    memo->document()->setModified(true);
    QVERIFY(memo->commit());
}

void fillViewerStore(ViewerFixture& fx)
{
    fx.addAthlete(1, QStringLiteral("ANA"));
    fx.addAthlete(2, QStringLiteral("BRUNO"));
    fx.addAthlete(3, QStringLiteral("CARLA"));
    fx.addAthlete(4, QStringLiteral("DIEGO"));

    EvaluationSpec e12;
    e12.number = 12;
    e12.athlete = 1;
    e12.reactionMs = 250;
    e12.splits = {{10, 1800}, {10, 1300}, {10, 1200}};
    // 1 h 2 min 5.042 s is 3600000 + 120000 + 5042 = 3725042 ms, far from the 4300 ms its splits
    // add up to, so the stored total is not the split sum.
    e12.tempototal = 3600000 + 2 * 60000 + 5042;
    e12.mass = 64.5;
    e12.observation = QStringLiteral("VENTO CONTRA");
    fx.addEvaluation(e12);
    EvaluationSpec e15;
    e15.number = 15;
    e15.athlete = 1;
    e15.splits = {{10, 1900}, {10, 1400}, {10, 1250}, {10, 1200}};
    fx.addEvaluation(e15);
    fx.addEvaluation(ViewerFixture::rastSeries(20, 1));

    for (int n = 31; n <= 39; ++n) {
        EvaluationSpec e;
        e.number = n;
        e.athlete = 3;
        // Each of the nine gets times offset by its own number: 31 has 1731, 1331 and 1231 ms, so
        // no two are equal.
        e.splits = {{10, 1700 + n}, {10, 1300 + n}, {10, 1200 + n}};
        fx.addEvaluation(e);
    }

    EvaluationSpec none;
    none.number = 41;
    none.athlete = 4;
    // With no splits, Npontos is 0 / 1 = 0 and both totals are 0.
    fx.addEvaluation(none);
    EvaluationSpec zero;
    zero.number = 42;
    zero.athlete = 4;
    zero.reactionMs = 0;
    zero.splits = {{35, 0}, {35, 0}};
    zero.qtdcorridas = 2;
    zero.mass = 70;
    fx.addEvaluation(zero);
    EvaluationSpec massless = ViewerFixture::rastSeries(43, 4);
    massless.mass = 0;
    fx.addEvaluation(massless);
    EvaluationSpec many;
    many.number = 44;
    many.athlete = 4;
    // A thousand splits of 1 m each, with times cycling from 100 to 149 ms through i % 50.
    for (int i = 0; i < 1000; ++i)
        many.splits.append({1, 100 + i % 50});
    fx.addEvaluation(many);
    EvaluationSpec withZero = ViewerFixture::rastSeries(45, 4);
    // Only the third sprint's time is set to 0 ms; the other five keep theirs.
    withZero.splits[2].second = 0;
    fx.addEvaluation(withZero);
}

void ViewerRun::open()
{
    // The window is built on the fixture's folder, and FormCreate runs before show.
    w = std::make_unique<viewer::TForm1>(fx.home.path());
    w->FormCreate();
    w->show();
}

int ViewerRun::rowOf(int evaluation) const
{
    // Linear search of the window's maval rows by the first key value; it returns -1 when the
    // evaluation is not in the grid, e.g. one of an athlete not shown.
    for (int r = 0; r < w->maval().recordCount(); ++r)
        if (w->maval().keyAt(r)[0] == evaluation)
            return r;
    return -1;
}

void ViewerRun::clickEvaluation(int evaluation)
{
    DBGrid* g = w->evaluationGrid();
    const int row = rowOf(evaluation);
    QVERIFY2(row >= 0, "evaluation not shown");
    // NoUpdate moves only the current index and leaves the selection as it is.
    g->selectionModel()->setCurrentIndex(g->model().index(row, 0), QItemSelectionModel::NoUpdate);
}

void ViewerRun::select(const QList<int>& evaluations, bool clearFirst)
{
    DBGrid* g = w->evaluationGrid();
    // With clearFirst false the rows are added to the existing selection; an empty list with
    // clearFirst true leaves nothing selected.
    if (clearFirst)
        g->selectionModel()->clearSelection();
    for (int n : evaluations) {
        const int row = rowOf(n);
        QVERIFY2(row >= 0, "evaluation not shown");
        g->selectionModel()->select(g->model().index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void ViewerRun::showAthlete(int athlete)
{
    DBGrid* g = w->athleteGrid();
    for (int r = 0; r < w->aval().recordCount(); ++r)
        if (w->aval().keyAt(r)[0] == athlete) {
            g->setCurrentIndex(g->model().index(r, 0));
            return;
        }
    // Reached only when no row of aval has the athlete's key.
    QFAIL("athlete not shown");
}

} // namespace zarnel::test
