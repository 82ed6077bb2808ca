/*
 * Binds the bad-input tests to the plixaval viewer: its start, its name, its typed-text tests, and
 * an exercise that visits every athlete and each of its evaluations, selects all evaluations, runs
 * the idle handler and paints the window.
 */
#include "ProgramUnderTest.h"
#include "ViewerApp.h"
#include "ViewerWindow.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QCoreApplication>
#include <QTest>

QObject* makeTypedTextTests();

namespace zarnel::test {

int runProgramUnderTest(QApplication& app) { return viewer::runViewer(app); }
QString programUnderTestName() { return QStringLiteral("plixaval"); }
QList<QObject*> programSpecificTests() { return {makeTypedTextTests()}; }

void exerciseProgram(QWidget* mainWindow, const QString&)
{
    auto* w = qobject_cast<viewer::TForm1*>(mainWindow);
    QVERIFY(w);
    // Every athlete, every evaluation of each, the graph of all of them.
    for (int a = 0; a < w->aval().recordCount(); ++a) {
        w->aval().moveTo(a);
        // Events are processed after each move so the handlers it triggers run before the next
        // step.
        QCoreApplication::processEvents();
        for (int e = 0; e < w->maval().recordCount(); ++e) {
            w->maval().moveTo(e);
            QCoreApplication::processEvents();
        }
        w->evaluationGrid()->selectAll();
        w->ViewerIdle();
        QCoreApplication::processEvents();
        w->grab();
    }
}

} // namespace zarnel::test
