// plixaval's window as a process of its own, driven a line at a time:
//
//   edit ATHLETE EVALUATION TEXT
//       shows the athlete (a move between athletes re-reads its
//       evaluations), says "sees ATHLETE N,N,...", types TEXT as the
//       evaluation's observation and leaves it for another evaluation of the
//       athlete, answering Yes to the question; then says "edited EVALUATION".
//   look ATHLETE
//       shows the athlete as a click does and says "sees ATHLETE N,N,...".
//   quit
//
// Every dialog is said as "dialog CAPTION|TEXT" and every error that escapes
// as "error TEXT".
#include "ChildLines.h"
#include "ChildStore.h"
#include "ViewerApp.h"
#include "ViewerWindow.h"
#include "common/ScriptedDialogs.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QItemSelectionModel>
#include <QTextDocument>

using namespace zarnel;
using namespace zarnel::test;

namespace {

const QString kQuestion = QStringLiteral("Confirma a alteração na observação?");

int rowOf(const Table& t, int key)
{
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.keyAt(r)[0] == key)
            return r;
    return -1;
}

void moveTo(DBGrid* grid, int row)
{
    grid->selectionModel()->setCurrentIndex(grid->model().index(row, 0), QItemSelectionModel::NoUpdate);
}

void showAthlete(viewer::TForm1& w, int athlete)
{
    Table& a = w.aval();
    a.refresh();
    const int row = rowOf(a, athlete);
    if (row < 0)
        throw Error(QStringLiteral("athlete %1 not shown").arg(athlete));
    if (a.currentKey().value(0).toInt() == athlete) {
        // Already there: a user clicks another athlete and back.
        moveTo(w.athleteGrid(), row == 0 ? 1 : 0);
    }
    moveTo(w.athleteGrid(), row);
}

void look(viewer::TForm1& w, int athlete)
{
    showAthlete(w, athlete);
    const Table& m = w.maval();
    QStringList seen;
    for (int r = 0; r < m.recordCount(); ++r)
        seen << QString::number(m.keyAt(r)[0]);
    say(QStringLiteral("sees %1 %2").arg(athlete).arg(seen.join(u',')));
}

void edit(viewer::TForm1& w, int athlete, int evaluation, const QString& text)
{
    look(w, athlete);
    Table& m = w.maval();

    const int row = rowOf(m, evaluation);
    if (row < 0)
        throw Error(QStringLiteral("evaluation %1 not shown").arg(evaluation));
    moveTo(w.evaluationGrid(), row);
    DBMemo* memo = w.observationMemo();
    memo->setPlainText(text);
    memo->document()->setModified(true);
    if (!memo->commit())
        throw Error(QStringLiteral("the observation was not taken"));
    // Leaving the evaluation stores the change once the question is answered.
    moveTo(w.evaluationGrid(), row == 0 ? 1 : 0);
    if (m.state() != DataState::Browse)
        throw Error(QStringLiteral("the observation of %1 is still being edited").arg(evaluation));
    say(QStringLiteral("edited %1").arg(evaluation));
}

} // namespace

int main(int argc, char** argv)
{
    viewer::ViewerApplication app(argc, argv);
    // The store of ZARNEL_HOME, or the server --database names: nothing else.
    {
        QStringList args = QCoreApplication::arguments();
        test::configureProgramStore(test::takeDatabaseArgument(args));
    }
    ScriptedDialogs dialogs;
    dialogs.fallback = [](const DialogCall& c) -> QVariant {
        if (c.text == kQuestion)
            return int(Yes);
        say(QStringLiteral("dialog ") + c.caption + u'|' + QString(c.text).replace(u'\n', u' '));
        return int(No);
    };
    std::unique_ptr<viewer::TForm1> w;
    runCommand([&] {
        w = std::make_unique<viewer::TForm1>();
        w->FormCreate();
        w->show();
    });
    if (!w)
        return 1;
    say(QStringLiteral("ready"));
    for (QString line = nextCommand(); !line.isEmpty() && line != QLatin1String("quit"); line = nextCommand()) {
        QCoreApplication::processEvents();
        const QStringList parts = line.split(u' ');
        if (parts.size() >= 4 && parts[0] == QLatin1String("edit")) {
            runCommand([&] { edit(*w, parts[1].toInt(), parts[2].toInt(), parts.mid(3).join(u' ')); });
        } else if (parts.size() == 2 && parts[0] == QLatin1String("look")) {
            runCommand([&] { look(*w, parts[1].toInt()); });
        } else {
            say(QStringLiteral("error unknown command ") + line);
        }
        QCoreApplication::processEvents();
    }
    runCommand([&] { w->close(); });
    return 0;
}
