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

namespace {

QAbstractButton* buttonCaptioned(QWidget* dialog, const QString& caption)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

// A point of the window the user can click: near its bottom, away from the
// editor at the top-left corner of the screen.
QPoint lowerMiddle(const QRect& frame) { return {frame.left() + frame.width() / 2, frame.bottom() - 60}; }

} // namespace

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

    // The coach answers the questions and checks each test in the editor,
    // and clicks the graph now and then: every question and the editor stay
    // above the progress window, the picker and the graph.
    void modalWindowsStayAboveTheCaptureWindows()
    {
        PlixFixture fx;
        Dialogs::install(nullptr); // the real boxes, answered below as a user would
        Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB"));
        QVERIFY(fx.start());
        TForm1* w = fx.w.get();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto captureWindows = [w] {
            return QList<QWidget*>{w->captureControl().progressWindow(), findCapturePicker(),
                                   w->liveGraphs().window(LiveGraphKind::Ms)};
        };
        auto graphFrame = [&] {
            Tformgvms* g = w->liveGraphs().window(LiveGraphKind::Ms);
            return g ? desk.frame(g) : QRect();
        };
        QStringList hidden; // modal windows found below a capture window, or capture windows behind plix
        QStringList asked;
        int editors = 0;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("seen").toBool())
                return;
            modal->setProperty("seen", true);
            // The modal window above the capture windows, and they still
            // above the main window, in sight beside it.
            auto onTop = [&](const QString& what) {
                auto stacked = [&] {
                    if (!desk.above(modal, captureWindows()))
                        return false;
                    for (QWidget* c : captureWindows())
                        if (c && c->isVisible() && !desk.above(c, {w}))
                            return false;
                    return true;
                };
                if (!QTest::qWaitFor(stacked, 3000))
                    hidden << what;
            };
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                asked << input->labelText();
                onTop(input->labelText());
                if (QLineEdit* field = input->findChild<QLineEdit*>())
                    QTest::keyClicks(field, QStringLiteral("ANA"));
                QTest::mouseClick(buttonCaptioned(modal, QStringLiteral("OK")), Qt::LeftButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->text();
                onTop(box->text());
                QTest::mouseClick(buttonCaptioned(modal, QStringLiteral("&Sim")), Qt::LeftButton);
            } else if (qobject_cast<TForm8*>(modal)) {
                ++editors;
                onTop(QStringLiteral("editor of test %1").arg(editors));
                if (editors == 1) {
                    // The graph clicked while the editor is open.
                    X11Desk::click(lowerMiddle(graphFrame()));
                    onTop(QStringLiteral("editor after a click on the graph"));
                } else {
                    X11Desk::shoot(QStringLiteral("editor-above-capture-windows"));
                }
                QTest::mouseClick(buttonCaptioned(modal, QStringLiteral("Cancelar")), Qt::LeftButton);
            }
        });
        user.start(30);

        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(w->CaptureActive());
        fx.sendTest(1, splits(150, {{10, 1900}, {10, 1300}}), true);
        QTRY_COMPARE_WITH_TIMEOUT(editors, 1, 20000);
        QVERIFY(fx.drain());
        // Between tests the coach clicks the graph to look at it.
        Tformgvms* graph = w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(graph);
        QVERIFY(X11Desk::click(lowerMiddle(desk.frame(graph))));
        QTRY_VERIFY_WITH_TIMEOUT(graph->isActiveWindow(), 5000);
        fx.sendTest(2, splits(160, {{10, 1850}, {10, 1250}}), true);
        QTRY_COMPARE_WITH_TIMEOUT(editors, 2, 20000);
        QVERIFY(fx.drain());
        user.stop();
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("stacked wrong: ") + hidden.join("; ")));
        QCOMPARE(asked.count(QStringLiteral("Deseja verificar os dados antes de salvar?")), 2);
        // The questions answered, the capture windows stay on top again.
        for (QWidget* c : captureWindows())
            if (c && c->isVisible())
                QTRY_VERIFY2_WITH_TIMEOUT(desk.inStayOnTopLayer(c), qPrintable(c->windowTitle()), 5000);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton); // nothing pending: nothing asked
        QVERIFY(!w->CaptureActive());
    }

    // A test arrives while the athlete window is open: the progress window
    // and the graph it brings back show behind the open window.
    void captureWindowsShowBehindAnOpenWindow()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        TForm1* w = fx.w.get();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        fx.startCapture();
        w->Grficoduranteacaptura1Click(); // the graph closed; the next message brings it back
        QVERIFY(!w->liveGraphs().window(LiveGraphKind::Ms));
        QStringList problems;
        bool opened = false;
        QPointer<QTimer> watch = onModal(
            [&](QDialog* catalogue) {
                opened = true;
                fx.sendTest(5, splits(150, {{10, 1900}}), false);
                if (!QTest::qWaitFor([&] { return w->liveGraphs().window(LiveGraphKind::Ms)
                                                  && w->captureControl().progressWindow()->isVisible(); }, 10000)) {
                    problems << QStringLiteral("the message brought no window back");
                    return;
                }
                const QList<QWidget*> capture{w->captureControl().progressWindow(), findCapturePicker(),
                                              w->liveGraphs().window(LiveGraphKind::Ms)};
                if (!QTest::qWaitFor([&] { return desk.above(catalogue, capture); }, 3000))
                    problems << QStringLiteral("a capture window came over the athlete window");
                X11Desk::shoot(QStringLiteral("capture-windows-behind-catalogue"));
            },
            w);
        chooseMenuItem(w->menuBar(), w->Usuarios1);
        delete watch.data();
        QVERIFY(opened);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        fx.dialogs.answerButton(No); // "Deseja salvar este teste?"
        w->Capturar1Click();
        QVERIFY(!w->CaptureActive());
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
