/*
 * Drives the viewer window, viewer::TForm1, through ViewerRun over the store that fillViewerStore
 * fills, clicking and typing as a user would. ScriptedDialogs records each message box the viewer
 * raises and answers it as told, so tests can count the questions and warnings and pick the
 * answer. The tests cover the columns and result boxes shown for each evaluation, the question
 * asked before an edited observation is stored or dropped on moving, changing athlete or closing,
 * the RAST page and the rast.db work table behind it, evaluations with odd or missing data, and
 * the grid layouts. runViewerTests hands the suite to QTest.
 */
#include "PointerConfinement.h"
#include "RastWorkTable.h"
#include "ViewerTests.h"
#include "common/QtDialogs.h"
#include "data/DBEdit.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Collects the header text of every column the grid's model reports, in column order.
QStringList titles(const DBGrid* g)
{
    QStringList t;
    for (int c = 0; c < g->model().columnCount(); ++c)
        t << g->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return t;
}



// The exact text of the confirmation asked before an edited observation is stored; it is compared
// through QString::fromUtf8 because it holds accented characters.
const char* Question = "Confirma a alteração na observação?";

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheFirstAthleteWithTheViewersOwnColumns();
    void reactionBoxAndResults_data();
    void reactionBoxAndResults();
    void athleteWithoutEvaluations();
    void observationAnsweredNoStaysInEditing();
    void observationAnsweredYesIsStored();
    void closeAnsweredNoKeepsTheWindowOpen();
    void athleteChangeRefusedKeepsTheEditedEvaluation();
    void idleInsideTheQuestionLeavesTheEditAlone();
    void rastPageFollowsTheEvaluation();
    void rastWorkTableBlockedHidesThePage();
    void oddEvaluationsNeverStopTheViewer();
    void wordsForAMassAreNamedOnce();
    void athleteGridNeverScrollsSideways();
    void rastPageShowsSixSprintsWhole();
    void splitTitleClickRecolours();
    void sairClosesTheWindow();
};

// Opens the viewer on the filled store and checks what it shows before any user action.
void TestViewer::startsOnTheFirstAthleteWithTheViewersOwnColumns()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    viewer::TForm1& w = *run.w;
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Zarnel Viewer ")));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Planilha do Avaliado"));
    // The window opens at a fixed 784 by 508 pixels.
    QCOMPARE(w.size(), QSize(784, 508));
    QCOMPARE(titles(w.athleteGrid()), (QStringList{"Cód.", "Nome"}));
    QCOMPARE(titles(w.evaluationGrid()), (QStringList{"Avaliação", "Grupo", "Grupo", "Prot.", "Data"}));
    QCOMPARE(titles(w.splitGrid()), (QStringList{"Seq", "M", "T", "M/S", "Km/H", "M/S²"}));
    QCOMPARE(w.aval().current().asInteger(QStringLiteral("Avaliado")), 1);
    // Evaluations are filtered to the current athlete, Avaliado 1, whose first evaluation is 12.
    QCOMPARE(w.maval().recordCount(), 3); // only ANA's
    QCOMPARE(w.maval().current().asInteger(QStringLiteral("Avaliacao")), 12);
    QCOMPARE(w.evaluationGrid()->model().data(w.evaluationGrid()->model().index(0, 4), Qt::DisplayRole).toString(),
             QStringLiteral("01/03/2024"));
    // Only column 3 (M/S) of the split grid starts with a red title, and no graph column is chosen
    // yet.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(w.titleColor(w.splitGrid(), c), c == 3 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    QCOMPARE(w.graphColumn(), viewer::GraphColumnRef{});
    QCOMPARE(w.pages()->currentWidget()->objectName(), QStringLiteral("Resultados"));
    QCOMPARE(w.observationMemo()->toPlainText(), QStringLiteral("VENTO CONTRA"));
}

void TestViewer::reactionBoxAndResults_data()
{
    QTest::addColumn<int>("evaluation");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // The reaction time is right-aligned to nine characters: six spaces before "250".
    QTest::newRow("reaction 250 padded to nine") << 12 << "reacao" << "      250";
    QTest::newRow("no reaction row, empty box") << 15 << "reacao" << "";
    // A total time in hours:minutes:seconds.milliseconds is shown without its hours part.
    QTest::newRow("hours dropped from the total") << 12 << "Tempototal" << "02:05.042";
    QTest::newRow("runs") << 20 << "Qtdcorridas" << "6";
    QTest::newRow("distance") << 20 << "Distanciatotal" << "210";
    QTest::newRow("split count") << 15 << "Npontos" << "4";
}

void TestViewer::reactionBoxAndResults()
{
    QFETCH(int, evaluation);
    QFETCH(QString, field);
    QFETCH(QString, text);
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // Through the other evaluation first, so the box is set by the move.
    run.clickEvaluation(evaluation == 15 ? 12 : 15);
    // For evaluation 15 the first click goes to 12, for any other to 15, so the box changes on the
    // second click.
    run.clickEvaluation(evaluation);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), evaluation);
    QLineEdit* edit = run.w->resultEdit(field);
    QVERIFY(edit);
    QCOMPARE(edit->text(), text);
}

void TestViewer::athleteWithoutEvaluations()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // Athlete 2 has no evaluations; every grid and box tied to an evaluation must come up empty
    // and the RAST page hidden.
    run.showAthlete(2);
    QCOMPARE(run.w->aval().current().asString(QStringLiteral("Nome")), QStringLiteral("BRUNO"));
    QVERIFY(run.maval().isEmpty());
    QVERIFY(run.w->saval().isEmpty());
    QCOMPARE(run.w->evaluationGrid()->model().rowCount(), 0);
    QCOMPARE(run.w->splitGrid()->model().rowCount(), 0);
    QCOMPARE(run.w->reactionBox()->text(), QString());
    QCOMPARE(run.w->resultEdit(QStringLiteral("Velocidademaxima"))->text(), QString());
    QVERIFY(!run.w->rastPageVisible());
    // Going back to athlete 1 reloads their three evaluations.
    run.showAthlete(1);
    QCOMPARE(run.maval().recordCount(), 3);
}

void TestViewer::observationAnsweredNoStaysInEditing()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    ScriptedDialogs dialogs;
    run.open();
    typeObservation(*run.w, QStringLiteral("PISTA MOLHADA"));
    QCOMPARE(run.maval().state(), DataState::Edit);
    // The next question is answered No, which must keep the edit and the current evaluation.
    dialogs.answerButton(No);
    run.clickEvaluation(15);
    // Exactly one question: a Yes/No question box titled "Atenção" with the text in Question.
    QCOMPARE(dialogs.calls().size(), 1);
    const DialogCall& c = dialogs.calls().first();
    QCOMPARE(c.caption, QStringLiteral("Atenção"));
    QCOMPARE(c.text, QString::fromUtf8(Question));
    QCOMPARE(c.icon, MsgIcon::Question);
    QCOMPARE(c.buttons, int(Yes | No));
    QCOMPARE(run.maval().state(), DataState::Edit);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 12);
    // The grid's cursor returns to evaluation 12's row, even though the click was on 15's.
    QCOMPARE(run.w->evaluationGrid()->currentIndex().row(), run.rowOf(12));
    QCOMPARE(run.w->observationMemo()->toPlainText(), QStringLiteral("PISTA MOLHADA"));
    // The stored observation is still the one from the fixture; only the memo holds the typed
    // text.
    QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("VENTO CONTRA"));
}

void TestViewer::observationAnsweredYesIsStored()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    ScriptedDialogs dialogs;
    run.open();
    typeObservation(*run.w, QStringLiteral("PISTA MOLHADA"));
    dialogs.answerButton(Yes);
    run.clickEvaluation(15);
    // Answering Yes stores the typed text, ends the edit and lets the move to 15 go through.
    QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(Question)});
    QCOMPARE(run.maval().state(), DataState::Browse);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 15);
    QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("PISTA MOLHADA"));
    // Moving without a change asks nothing.
    run.clickEvaluation(12);
    // The count is still one: moving back without a change raises no question.
    QCOMPARE(dialogs.calls().size(), 1);
}

void TestViewer::closeAnsweredNoKeepsTheWindowOpen()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    ScriptedDialogs dialogs;
    run.open();
    QSignalSpy closed(run.w.get(), &viewer::TForm1::closed);
    typeObservation(*run.w, QStringLiteral("SEM SAPATILHA"));
    dialogs.answerButton(No);
    // close() returns false on No; the window stays visible, no closed signal is sent and the edit
    // is kept.
    QVERIFY(!run.w->close());
    QVERIFY(run.w->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(run.maval().state(), DataState::Edit);
    QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("VENTO CONTRA"));
    dialogs.answerButton(Yes);
    // With Yes the same close stores the observation and sends closed once.
    QVERIFY(run.w->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("SEM SAPATILHA"));
    // After closing, the pointer is no longer confined.
    QVERIFY(!run.w->pointer().confined());
}

void TestViewer::athleteChangeRefusedKeepsTheEditedEvaluation()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    ScriptedDialogs dialogs;
    run.open();
    typeObservation(*run.w, QStringLiteral("CANSADA"));
    dialogs.answerButton(No);
    // The first attempt to move to athlete 3 is answered No, so the athlete, the athlete grid's
    // row and the edited evaluation all stay put.
    run.showAthlete(3);
    QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(Question)});
    QCOMPARE(run.w->aval().current().asInteger(QStringLiteral("Avaliado")), 1);
    QCOMPARE(run.w->athleteGrid()->currentIndex().row(), 0);
    QCOMPARE(run.maval().state(), DataState::Edit);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 12);
    dialogs.answerButton(Yes);
    // Answered Yes, the move goes through to athlete 3, whose first evaluation is 31, and the
    // observation typed for 12 is stored.
    run.showAthlete(3);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 31);
    QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("CANSADA"));
}

// The idle handler keeps running while the question is open in a real
// modal box; it must neither redraw nor move the evaluation being asked about.
void TestViewer::idleInsideTheQuestionLeavesTheEditAlone()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    // With no dialog handler installed the question comes up as a QMessageBox, which the timer
    // below looks for as the active modal widget.
    Dialogs::install(nullptr);
    run.open();
    run.select({12});
    // Selecting evaluation 12 draws the graph once; that count is the baseline for the rest of the
    // test.
    QTRY_COMPARE(run.w->drawCount(), 1);
    typeObservation(*run.w, QStringLiteral("DOR NA COXA"));
    run.select({15}, false); // the selection changes behind the edit

    // Filled in by the timer while the question is open; each stays -1 if the box never appears.
    int ticksAtOpen = -1;
    int drawsInside = -1;
    int rowInside = -1;
    QTimer answerer;
    answerer.setInterval(5);
    // The timer keeps firing inside the message box's own event loop, so it can watch the viewer
    // while the question is open.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (ticksAtOpen < 0)
            ticksAtOpen = run.w->idleTicks();
        // The first tick inside the box notes the idle count; the answer waits until the idle
        // handler has run five more times.
        if (run.w->idleTicks() < ticksAtOpen + 5)
            return; // let the idle handler run inside the box a few times
        drawsInside = run.w->drawCount();
        rowInside = run.maval().recNo();
        answerer.stop();
        // Clicking No closes the box and makes the move to 15 be refused.
        box->button(QMessageBox::No)->click();
    });
    answerer.start();
    run.clickEvaluation(15);
    // A timer still running would mean the question never showed.
    QVERIFY(!answerer.isActive());
    // Still one draw: the selection of 15 made during the edit was not drawn while the question
    // was open, and the record stayed on 12's row.
    QCOMPARE(drawsInside, 1);
    QCOMPARE(rowInside, run.rowOf(12));
    QCOMPARE(run.maval().state(), DataState::Edit);
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 12);
    // Once the edit is resolved the graph follows the selection again.
    run.maval().cancel();
    // With the edit cancelled, a new selection draws again, bringing the count to two.
    run.select({12, 15});
    QTRY_COMPARE(run.w->drawCount(), 2);
}

void TestViewer::rastPageFollowsTheEvaluation()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    QVERIFY(!run.w->rastPageVisible());
    // Evaluation 20 is a RAST series, so its page appears, but the current page stays
    // "Resultados".
    run.clickEvaluation(20);
    QVERIFY(run.w->rastPageVisible());
    QCOMPARE(run.w->pages()->currentWidget()->objectName(), QStringLiteral("Resultados"));
    // The same six sprints at 70 kg as in the analysis tests give the same four summary lines.
    QCOMPARE(run.w->rastLabel(0), QStringLiteral("Potência  Max:  686,0W    9,8W/Kg"));
    QCOMPARE(run.w->rastLabel(1), QStringLiteral("Potência  Min:  515,4W    7,4W/Kg"));
    QCOMPARE(run.w->rastLabel(2), QStringLiteral("Potência  Med:  596,4W    8,5W/Kg"));
    QCOMPARE(run.w->rastLabel(3), QStringLiteral("Indice Fadiga:    5,4%"));
    QVERIFY(run.w->rastGrid());
    QCOMPARE(run.w->rastGrid()->model().rowCount(), 6);
    QCOMPARE(titles(run.w->rastGrid()), (QStringList{"Parcial", "M/S", "M/S²", "N", "W", "W/Kg"}));
    QCOMPARE(run.w->rastGrid()->model().data(run.w->rastGrid()->model().index(5, 4), Qt::DisplayRole).toString(),
             QStringLiteral("515,4"));

    // Another evaluation hides the page; the work table keeps the series.
    const QDateTime written = QFileInfo(run.fx.home.file(QStringLiteral("rast.db"))).lastModified();
    // Leaving the RAST series hides the page without rewriting rast.db: the file's modification
    // time stays the same and the table keeps six rows.
    run.clickEvaluation(15);
    QVERIFY(!run.w->rastPageVisible());
    QCOMPARE(run.w->trast()->recordCount(), 6);
    QCOMPARE(QFileInfo(run.fx.home.file(QStringLiteral("rast.db"))).lastModified(), written);
    // The label keeps the last series' figures while the page is hidden.
    QCOMPARE(run.w->rastLabel(0), QStringLiteral("Potência  Max:  686,0W    9,8W/Kg"));
}

void TestViewer::rastWorkTableBlockedHidesThePage()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    // A folder named rast.db blocks the work table file.
    QVERIFY(QDir(run.fx.home.path()).mkpath(QStringLiteral("rast.db/bloqueio")));
    ScriptedDialogs dialogs;
    run.open();
    run.clickEvaluation(20);
    // One warning naming rast.db, after which the page is hidden and there is no work table.
    QTRY_COMPARE(dialogs.calls().size(), 1);
    const DialogCall c = dialogs.calls().first();
    QCOMPARE(c.icon, MsgIcon::Warning);
    QVERIFY2(c.text.contains(QStringLiteral("rast.db")), qPrintable(c.text));
    QVERIFY(!run.w->rastPageVisible());
    QVERIFY(!run.w->trast());
    // The rest of the viewer keeps working, and the message is not repeated.
    QCOMPARE(run.w->splitGrid()->model().rowCount(), 6);
    run.clickEvaluation(12);
    QCOMPARE(run.w->reactionBox()->text(), QStringLiteral("      250"));
    // Revisiting evaluation 20 and drawing its graph must not raise the warning a second time; the
    // count stays at one.
    run.clickEvaluation(20);
    run.select({20});
    QTRY_COMPARE(run.w->drawCount(), 1);
    QCOMPARE(dialogs.calls().size(), 1);
    // Once the obstacle is gone the page comes back.
    QVERIFY(QDir(run.fx.home.file(QStringLiteral("rast.db"))).removeRecursively());
    // After the folder is removed, moving away and back to 20 rebuilds the work table and shows
    // the page again.
    run.clickEvaluation(12);
    run.clickEvaluation(20);
    QVERIFY(run.w->rastPageVisible());
}

void TestViewer::oddEvaluationsNeverStopTheViewer()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // Athlete 4 has five evaluations, 41 to 45, each with data that is odd in its own way.
    run.showAthlete(4);
    QCOMPARE(run.maval().recordCount(), 5);
    struct Expect {
        int evaluation;
        bool rast;
        QString lpmax;
        QString notice;
    };
    // 43 is a RAST series without the athlete's mass: its page says so.
    const QList<Expect> cases = {
        {41, false, {}, {}},
        {42, true, QStringLiteral("Potência  Max:    0,0W    0,0W/Kg"), {}},
        {43, true, QStringLiteral("Potência  Max:    0,0W    0,0W/Kg"), QStringLiteral("Massa não informada")},
        {44, false, {}, {}},
        {45, true, QStringLiteral("Potência  Max:  686,0W    9,8W/Kg"), {}},
    };
    for (const Expect& e : cases) {
        run.clickEvaluation(e.evaluation);
        QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), e.evaluation);
        QCOMPARE(run.w->rastPageVisible(), e.rast);
        QCOMPARE(run.w->rastNotice(), e.notice);
        if (e.rast)
            QCOMPARE(run.w->rastLabel(0), e.lpmax);
        // A notice replaces the grid; the notice label only counts as visible while the Rast page
        // is current, so the test switches to that page and then back to page 0.
        if (!e.notice.isEmpty()) {
            // The notice stands where the figures were; the work table keeps
            // the last series.
            QVERIFY(run.w->rastGrid()->isHidden());
            run.w->pages()->setCurrentIndex(run.w->pages()->indexOf(run.w->findChild<QWidget*>(QStringLiteral("Rast"))));
            auto* notice = run.w->findChild<QLabel*>(QStringLiteral("massaNaoInformada"));
            QVERIFY(notice && notice->isVisible());
            run.w->pages()->setCurrentIndex(0);
        }
    }

    // Drawing all five at once must still produce exactly one graph.
    run.select({41, 42, 43, 44, 45});
    QTRY_COMPARE(run.w->drawCount(), 1);
    // The graph of a RAST figure with the massless series current falls
    // back to the splits: the work table holds another evaluation's sprints.
    run.clickEvaluation(43);
    run.w->DBGrid4TitleClick(4);
    run.select({43});
    QTRY_COMPARE(run.w->drawCount(), 2);
    // The graph falls back to the split grid's columns.
    QCOMPARE(run.w->graphColumn().grid, viewer::GraphColumnRef::Splits);
}

// Another program wrote words where the mass belongs: the viewer opens, the
// mass reads empty (the RAST page says so, as for no mass), and one warning
// names the table, the field and the evaluation, however often it is read.
void TestViewer::wordsForAMassAreNamedOnce()
{
    if (serverRun())
        QSKIP("a server's number column takes no words");
    ViewerRun run;
    fillViewerStore(run.fx);
    // Runs only on the file store: the UPDATE puts the word "setenta" into Avaliadopesokg, a
    // number field, for evaluation 20.
    QSqlQuery q(run.fx.db->store().db());
    QVERIFY(q.exec(QStringLiteral("UPDATE maval SET Avaliadopesokg='setenta' WHERE Avaliacao=20")));
    ScriptedDialogs dialogs;
    run.open();
    const auto warnings = [&dialogs] {
        QStringList out;
        for (const DialogCall& c : dialogs.calls())
            if (c.icon == MsgIcon::Warning)
                out << c.text;
        return out;
    };
    // Two rounds through 12 and back to 20: each read of the mass shows the no-mass notice.
    for (int pass = 0; pass < 2; ++pass) {
        run.clickEvaluation(12);
        run.clickEvaluation(20);
        QCOMPARE(run.w->rastNotice(), QStringLiteral("Massa não informada"));
    }
    // Only one warning across both rounds, and it names the table, the field, the bad value and
    // the evaluation.
    QTRY_COMPARE(warnings().size(), 1);
    const QString text = warnings().first();
    for (const QString& part : {QStringLiteral("\"maval\""), QStringLiteral("\"Avaliadopesokg\""),
                                QStringLiteral("\"setenta\" não é um número"), QStringLiteral("Avaliacao = 20")})
        QVERIFY2(text.contains(part), qPrintable(text));
    // No other dialog was raised at all.
    QCOMPARE(dialogs.calls().size(), 1);
}

// A click in the athlete grid never shifts it sideways: both columns stay
// inside the grid and the code column's title shows whole.
void TestViewer::athleteGridNeverScrollsSideways()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    // A long name added for athlete 5 would push a column wider than the grid if widths followed
    // the content.
    run.fx.addAthlete(5, QStringLiteral("MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS FERREIRA"));
    run.open();
    QVERIFY(QTest::qWaitForWindowExposed(run.w.get()));
    DBGrid* g = run.w->athleteGrid();
    // Clicks land on the name column of rows 4, 0 and 2.
    for (int row : {4, 0, 2}) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model().index(row, 1)).center());
        QCOMPARE(g->horizontalScrollBar()->value(), 0);
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
        // Both columns fit inside the viewport, so there is no horizontal scroll range.
        QVERIFY(g->columnWidth(0) + g->columnWidth(1) <= g->viewport()->width());
        // The code column is at least as wide as its title "Cód." plus 8 pixels.
        QVERIFY(g->columnWidth(0) >= g->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Cód.")) + 8);
        QCOMPARE(g->horizontalHeader()->sectionViewportPosition(0), 0);
    }
}

// A six-sprint series with a reaction row shows its seven splits and its
// six sprints on the Rast page whole, beside neither scroll bar.
void TestViewer::rastPageShowsSixSprintsWhole()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    EvaluationSpec e = ViewerFixture::rastSeries(21, 1);
    // A 180 ms reaction row makes seven splits for the six sprints.
    e.reactionMs = 180;
    run.fx.addEvaluation(e);
    run.open();
    QVERIFY(QTest::qWaitForWindowExposed(run.w.get()));
    run.clickEvaluation(21);
    QVERIFY(run.w->rastPageVisible());
    run.w->pages()->setCurrentIndex(run.w->pages()->indexOf(run.w->findChild<QWidget*>(QStringLiteral("Rast"))));
    DBGrid* g = run.w->rastGrid();
    QVERIFY(g);
    QCOMPARE(g->model().rowCount(), 6);
    QTRY_VERIFY(g->isVisible());
    // Layout settles only after the page is shown, hence the retry until the sixth row ends inside
    // the viewport.
    QTRY_VERIFY(g->rowViewportPosition(5) >= 0
                && g->rowViewportPosition(5) + g->rowHeight(5) <= g->viewport()->height());
    QVERIFY(!g->verticalScrollBar()->isVisible());
    QVERIFY(!g->horizontalScrollBar()->isVisible());
    int total = 0;
    for (int c = 0; c < g->model().columnCount(); ++c)
        total += g->columnWidth(c);
    QVERIFY(total <= g->viewport()->width());
    // Column widths add up to no more than the viewport, and the first column fits its title
    // "Parcial".
    QVERIFY(g->columnWidth(0) >= g->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Parcial")));

    // Its splits too: the reaction row and six sprints.
    DBGrid* splits = run.w->splitGrid();
    // Seven split rows: the reaction row and the six sprints, with the last one fully visible and
    // no scroll bar shown.
    QCOMPARE(splits->model().rowCount(), 7);
    QTRY_VERIFY(splits->rowViewportPosition(6) + splits->rowHeight(6) <= splits->viewport()->height());
    QVERIFY(!splits->verticalScrollBar()->isVisible());
    QVERIFY(!splits->horizontalScrollBar()->isVisible());
}

void TestViewer::splitTitleClickRecolours()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // The click lands 5 pixels inside the header of column 5 (M/S²).
    QTest::mouseClick(run.w->splitGrid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(run.w->splitGrid()->horizontalHeader()->sectionViewportPosition(5) + 5, 5));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(run.w->titleColor(run.w->splitGrid(), c), c == 5 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // The clicked column becomes the only red title and the graph follows column 5 of the split
    // grid.
    QCOMPARE(run.w->graphColumn().column, 5);
    QCOMPARE(run.w->graphColumn().grid, viewer::GraphColumnRef::Splits);
}

void TestViewer::sairClosesTheWindow()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    QSignalSpy closed(run.w.get(), &viewer::TForm1::closed);
    // The "Sair" control is found by its object name, Panel6.
    QWidget* sair = run.w->findChild<QWidget*>(QStringLiteral("Panel6"));
    QVERIFY(sair);
    QTest::mouseClick(sair, Qt::LeftButton);
    // The closed signal may arrive after the click returns, so the count is retried.
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!run.w->isVisible());
}

// Returns QTest::qExec's result, zero only when every test in the suite passed.
int runViewerTests(int argc, char** argv)
{
    TestViewer t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_viewer.moc"
