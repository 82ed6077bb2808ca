// One of the suite's programs, run through its own start (its real window,
// real dialogs and its own SIGTERM handling), that ends up with a modal box
// open and nobody to answer it:
//
//   modal_child_plix       plix without a capture service: the start-up box
//   modal_child_print      print with a message box open over its window
//   modal_child_plixaval ATHLETE EVALUATION
//                          plixaval with the observation of EVALUATION typed
//                          and the row left: "Confirma a alteração ...?"
//
// One source, built once per program (their main windows share a name).
// Says "modal TEXT" once a modal box is open.
#include "ChildStore.h"
#if defined(MODAL_PLIX)
#include "PlixApp.h"
#elif defined(MODAL_PRINT)
#include "print/PrinterApp.h"
#else
#include "ViewerApp.h"
#include "ViewerWindow.h"
#endif
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace zarnel;

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void watchForModal(QObject* owner)
{
    auto* watch = new QTimer(owner);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, watch, [watch] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            say(QStringLiteral("modal ") + QString(box->text()).replace(u'\n', u' '));
            watch->stop();
        }
    });
    watch->start();
}

#if defined(MODAL_PLIXAVAL)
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

// Types an observation and leaves the row, as a user does; the question
// opens (and stays open) inside this call.
void editObservation(int athlete, int evaluation)
{
    viewer::TForm1* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<viewer::TForm1*>(top))
            w = v;
    if (!w) {
        say(QStringLiteral("error no viewer window"));
        return;
    }
    const int a = rowOf(w->aval(), athlete);
    if (a < 0) {
        say(QStringLiteral("error athlete not shown"));
        return;
    }
    moveTo(w->athleteGrid(), a == 0 && w->aval().recordCount() > 1 ? 1 : 0);
    moveTo(w->athleteGrid(), a);
    const int row = rowOf(w->maval(), evaluation);
    if (row < 0 || w->maval().recordCount() < 2) {
        say(QStringLiteral("error evaluation not shown"));
        return;
    }
    moveTo(w->evaluationGrid(), row);
    DBMemo* memo = w->observationMemo();
    memo->setPlainText(QStringLiteral("TEXTO NAO CONFIRMADO"));
    memo->document()->setModified(true);
    memo->commit();
    say(QStringLiteral("typed"));
    moveTo(w->evaluationGrid(), row == 0 ? 1 : 0);
}
#endif

} // namespace

int main(int argc, char** argv)
{
#if defined(MODAL_PLIXAVAL)
    viewer::ViewerApplication app(argc, argv);
    test::configureProgramStore(QString());
    const int athlete = argc > 2 ? QByteArray(argv[1]).toInt() : 0;
    const int evaluation = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    watchForModal(&app);
    QTimer::singleShot(200, &app, [=] { editObservation(athlete, evaluation); });
    return viewer::runViewer(app);
#else
    GuardedApplication app(argc, argv);
    // The program's own start, on the file in ZARNEL_HOME only.
    test::configureProgramStore(QString());
    watchForModal(&app);
#if defined(MODAL_PLIX)
    return runPlix(app);
#else
    QTimer::singleShot(200, &app, [] {
        dialogs().showMessage(QApplication::activeWindow(), QStringLiteral("Relatório em preparação."));
    });
    return runPrinter(app);
#endif
#endif
}
