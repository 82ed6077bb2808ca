/*
 * Binds the bad-input tests to plix: its start, its name, its backup and import tests, and an
 * exercise that opens the data spreadsheet and walks every row.
 */
#include "ProgramUnderTest.h"
#include "MainWindow.h"
#include "PlixApp.h"
#include "data/DBGrid.h"
#include "data/TableModel.h"
#include <QApplication>
#include <QTest>
#include <QTimer>

QObject* makeBackupTests();
QObject* makeImportTests();

namespace zarnel::test {

int runProgramUnderTest(QApplication& app) { return runPlix(app); }
QString programUnderTestName() { return QStringLiteral("plix"); }
QList<QObject*> programSpecificTests() { return {makeBackupTests(), makeImportTests()}; }

void exerciseProgram(QWidget* mainWindow, const QString&)
{
    auto* w = qobject_cast<TForm1*>(mainWindow);
    QVERIFY(w);
    // The data spreadsheet (a modal window): every row made current in
    // turn and painted, then closed.
    QTimer walker;
    // Planilhadedados1Click is called last because it stays inside the modal sheet's loop; this 20
    // ms timer does the walk from within that loop.
    QObject::connect(&walker, &QTimer::timeout, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (!sheet || sheet != w->spreadsheet())
            return;
        walker.stop();
        for (DBGrid* g : sheet->findChildren<DBGrid*>()) {
            for (int r = 0; r < g->model().rowCount(); ++r) {
                g->setCurrentIndex(g->model().index(r, 0));
                // Lets the handlers of each new current row run before moving on.
                QCoreApplication::processEvents();
            }
        }
        sheet->grab();
        sheet->close();
    });
    walker.start(20);
    w->Planilhadedados1Click();
}

} // namespace zarnel::test
