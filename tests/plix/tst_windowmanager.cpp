// plix's windows under a real X server with a window manager (openbox), as a
// user meets them: where the live graphs land, that no capture window hides
// a question or the editor, and where a comparison graph lands beside the
// spreadsheet. Run under xvfb-run; with ZARNEL_TEST_SHOTS set it also saves
// pictures of the screen to look at.
#include "ModalDriver.h"
#include "PlixOnStore.h"
#include "TfrmCapturando.h"
#include "UserActions.h"
#include "X11Desk.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/Picker.h"
#include "charts/ChartWindow.h"
#include "common/Dialogs.h"
#include "common/Settings.h"
#include "data/DBGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

class WindowManagerTests : public QObject {
    Q_OBJECT
    X11Desk desk;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run with the xcb platform");
        QString why;
        QVERIFY2(desk.startWindowManager(&why), qPrintable(why));
    }

    // "Gráfico durante a captura (Km/H)" chosen from the menu opens at the
    // left edge, where the M/S graph is too, once the manager has placed it.
    void liveGraphsOpenAtTheLeftEdge()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        QVERIFY(QTest::qWaitForWindowExposed(fx.w.get()));
        fx.startCapture();
        Tformgvms* ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(ms && QTest::qWaitForWindowExposed(ms));
        chooseMenuItem(fx.w->menuBar(), fx.w->GrficoduranteacapturaKmH1);
        Tformgvms* kmh = fx.w->liveGraphs().window(LiveGraphKind::Kmh);
        QVERIFY(kmh && QTest::qWaitForWindowExposed(kmh));
        QTRY_COMPARE_WITH_TIMEOUT(desk.frame(kmh).left(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(desk.frame(ms).left(), 0, 5000);
        const QRect main = desk.frame(fx.w.get());
        QCOMPARE(desk.frame(ms).top(), (main.height() - desk.frame(ms).height()) / 2 + main.top());
        const QRect screen = fx.w->screen()->geometry();
        QVERIFY(screen.contains(desk.frame(kmh)));
        X11Desk::shoot(QStringLiteral("live-graphs"));
        fx.w->Capturar1Click();
        QVERIFY(!fx.w->CaptureActive());
    }

    // A split title clicked in the spreadsheet: the graph lands clear of the
    // split grids' titles (the next quantity is chosen there) and its close
    // box closes it while the spreadsheet stays open.
    void comparisonGraphBesideTheSpreadsheet()
    {
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QVERIFY(QTest::qWaitForWindowExposed(p.main()));
        QStringList problems;
        bool opened = false;
        QPointer<QTimer> watch = onModal(
            [&](QDialog* d) {
                auto* form = qobject_cast<TForm5*>(d);
                if (!form)
                    return;
                opened = true;
                clickRow(form->DBGrid1, 0);
                clickTitle(form->DBGrid3, 3); // "M/S"
                Tformgvms* graph = form->comparisonWindow();
                if (!graph || !QTest::qWaitForWindowExposed(graph)) {
                    problems << QStringLiteral("no graph");
                    return;
                }
                auto covered = [&] {
                    QStringList c;
                    const QRect f = desk.frame(graph);
                    for (DBGrid* g : {form->DBGrid3, form->DBGrid2}) {
                        const QHeaderView* h = g->horizontalHeader();
                        if (f.intersects(QRect(h->mapToGlobal(QPoint(0, 0)), h->size())))
                            c << g->objectName();
                    }
                    return c;
                };
                if (!QTest::qWaitFor([&] { return covered().isEmpty(); }, 5000))
                    problems << QStringLiteral("the graph covers the titles of ") + covered().join(QStringLiteral(", "));
                X11Desk::shoot(QStringLiteral("comparison-graph"));
                desk.closeByWindowManager(graph);
                if (!QTest::qWaitFor([&] { return !graph->isVisible(); }, 5000))
                    problems << QStringLiteral("the close box did not close the graph");
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            },
            p.main());
        p.openSpreadsheetFromTheMenu();
        delete watch.data();
        QVERIFY(opened);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startWatchdog(240000);
    WindowManagerTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowmanager.moc"
