#pragma once
// Shared set-up of the viewer window tests.
#include "ViewerFixture.h"
#include "ViewerWindow.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QItemSelectionModel>
#include <memory>

namespace zarnel::test {

// Athletes and evaluations every viewer test starts from:
// 1 ANA: 12 (reaction 250 ms, 1 h 2 min 5,042 s total), 15 (no reaction),
//        20 (six sprints of 35 m, 70 kg);
// 2 BRUNO: none; 3 CARLA: nine evaluations 31 to 39;
// 4 DIEGO: 41 no splits, 42 splits of 0 ms, 43 sprints with mass 0,
//          44 a thousand splits, 45 sprints of which one took 0 ms.
void fillViewerStore(ViewerFixture& fx);

// The observation of an evaluation as the store holds it now ("?" when gone).
QString storedObservation(ViewerFixture& fx, int evaluation);
// Types an observation into the viewer's memo and hands it to the table.
void typeObservation(viewer::TForm1& w, const QString& text);

struct ViewerRun {
    ViewerFixture fx;
    std::unique_ptr<viewer::TForm1> w;

    // Opens the window on the filled store (after the caller's changes).
    void open();
    Table& maval() const { return w->maval(); }
    int rowOf(int evaluation) const;
    // Moves the evaluation grid's current row as a click would.
    void clickEvaluation(int evaluation);
    void select(const QList<int>& evaluations, bool clearFirst = true);
    void showAthlete(int athlete);
};

} // namespace zarnel::test
