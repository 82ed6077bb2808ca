// The viewer's evaluation grid marks the evaluation being edited when the
// move away is refused, and an observation for an evaluation another
// program deleted is named, not dropped.
#include "StoreWriter.h"
#include "ViewerTests.h"
#include "data/DBEdit.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The exact prompt the viewer shows before leaving an edited observation; both tests compare the
// scripted dialog texts with it, so it is decoded as UTF-8 for the accented letters.
const char* Question = "Confirma a alteração na observação?";

void clickRow(DBGrid* g, int row)
{
    // Clicks the centre of the column-0 cell of the row on the viewport, so the grid receives it
    // as a mouse click and runs its row-change handling.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model().index(row, 0)).center());
}


} // namespace

class TestViewerTruth : public QObject {
    Q_OBJECT
private slots:
    void refusedMoveKeepsTheMarkOnTheEditedEvaluation()
    {
        ViewerRun run;
        fillViewerStore(run.fx);
        ScriptedDialogs dialogs;
        run.open();
        run.showAthlete(3);
        DBGrid* g = run.w->evaluationGrid();
        clickRow(g, run.rowOf(33));
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 33);
        typeObservation(*run.w, "CHUVA");
        // The answer is queued before the click because the question is asked during the move; No
        // refuses to leave, so the edit of evaluation 33 stays open.
        dialogs.answerButton(No);
        clickRow(g, run.rowOf(32));
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(Question)});
        QCOMPARE(run.maval().state(), DataState::Edit);
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 33);
        const int row = run.rowOf(33);
        // QTRY_COMPARE keeps processing events until it matches or times out, so the grid's mark,
        // current index and selection may settle after the refused click returns; all three must
        // point back at 33's row.
        QTRY_COMPARE(g->indicatedRow(), row);
        QTRY_COMPARE(g->currentIndex().row(), row);
        QTRY_COMPARE(g->selectedRowsInOrder(), QList<int>{row});
        QCOMPARE(run.w->observationMemo()->toPlainText(), QString("CHUVA"));
    }

    void observationForADeletedEvaluationIsNamed()
    {
        ViewerRun run;
        fillViewerStore(run.fx);
        ScriptedDialogs dialogs;
        run.open();
        run.showAthlete(3);
        DBGrid* g = run.w->evaluationGrid();
        clickRow(g, run.rowOf(35));
        typeObservation(*run.w, "SEM VENTO");
        // A separate process deletes evaluation 35 from the store while it is being edited here,
        // so the save that Yes asks for finds no row.
        QVERIFY(runStoreWriter(run.fx.home.path(), {"delete", "maval", "35"}));
        dialogs.answerButton(Yes);
        clickRow(g, run.rowOf(36));
        QTRY_COMPARE(dialogs.texts(),
                     QStringList({QString::fromUtf8(Question),
                                  "A avaliação 35 foi excluída por outro programa; a alteração não foi gravada."}));
        // After the failed save the table is back in Browse and 35 is gone, so the grid is
        // compared with whatever record the table landed on, not with a fixed row.
        QCOMPARE(run.maval().state(), DataState::Browse);
        QCOMPARE(run.rowOf(35), -1);
        QTRY_COMPARE(g->indicatedRow(), run.maval().recNo());
        QCOMPARE(g->currentIndex().row(), run.maval().recNo());
    }
};

// Called from the shared test main with the same arguments; returns the number of failed tests.
int runViewerTruthTests(int argc, char** argv)
{
    TestViewerTruth t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_viewertruth.moc"
