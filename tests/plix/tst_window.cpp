// The parts of the main window: logo, text box, live graphs, activation,
// minimise and restore, and the toolbar twins of the menu items.
#include "FormScan.h"
#include "JpegImage.h"
#include "LiveGraphFeed.h"
#include "LogoPanel.h"
#include "PlixFixture.h"
#include "TfrmCapturando.h"
#include "charts/ChartWindow.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zarnel;
using namespace zarnel::test;

// Widget-level checks of the main window and its helpers. Each slot that needs a window starts its
// own fixture.
class WindowTests : public QObject {
    Q_OBJECT

private slots:
    void logoDecodesWithLibjpeg()
    {
        QString why;
        // The logo is decoded from the embedded resource. On failure, why carries the reason,
        // which QVERIFY2 prints.
        const QImage logo = loadJpeg(QStringLiteral(":/plix/logo.jpg"), &why);
        QVERIFY2(!logo.isNull(), qPrintable(why));
        QCOMPARE(logo.size(), QSize(960, 540));
        // White sky at the top, the red track at the bottom.
        QVERIFY(QColor(logo.pixel(5, 5)).lightness() > 240);
        const QColor track(logo.pixel(400, 530));
        QVERIFY(track.red() > 150 && track.green() < 110);
    }

    // Each row must fail to decode. The last row overwrites 40 bytes right after the two-byte
    // start-of-image marker with 0xff.
    void badJpegIsRefusedWithAReason_data()
    {
        QTest::addColumn<QByteArray>("data");
        QFile f(QStringLiteral(":/plix/logo.jpg"));
        f.open(QIODevice::ReadOnly);
        const QByteArray good = f.readAll();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a jpeg") << QByteArray("GIF89a this is something else entirely");
        QTest::newRow("header only") << good.left(300);
        QByteArray broken = good;
        broken.replace(2, 40, QByteArray(40, '\xff'));
        QTest::newRow("damaged header") << broken;
    }

    void badJpegIsRefusedWithAReason()
    {
        QFETCH(QByteArray, data);
        QString why;
        // Every bad input must give both a null image and a non-empty reason.
        const QImage img = decodeJpeg(data, &why);
        QVERIFY(img.isNull());
        QVERIFY(!why.isEmpty());
    }

    // Worked rows. 960x540 into 1000x400 is bound by height at a scale of 400/540, giving a width
    // of 711 and a left edge of 10 + (1000 - 711) / 2 = 154. Into 480x800 it is bound by width at
    // a scale of 0.5, giving a height of 270 and a top of 10 + (800 - 270) / 2 = 275. A small
    // picture is scaled up to fill, and an empty size gives an empty rectangle.
    void logoIsScaledProportionallyAndCentred_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide area") << QSize(960, 540) << QRect(10, 10, 1000, 400) << QRect(154, 10, 711, 400);
        QTest::newRow("tall area") << QSize(960, 540) << QRect(10, 10, 480, 800) << QRect(10, 275, 480, 270);
        QTest::newRow("grows") << QSize(96, 54) << QRect(0, 0, 960, 540) << QRect(0, 0, 960, 540);
        QTest::newRow("no picture") << QSize() << QRect(0, 0, 10, 10) << QRect();
    }

    void logoIsScaledProportionallyAndCentred()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(LogoPanel::pictureRect(picture, area), expected);
    }

    void mainWindowShowsTheLogo()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        QVERIFY(!fx.w->logo->picture().isNull());
        // grab() renders the panel off screen. x = 3 falls in the 10-pixel border, and (12, 12)
        // falls inside the white panel.
        const QImage shot = fx.w->logo->grab().toImage();
        // The 10-pixel border in the window's colour, then the white panel.
        QCOMPARE(QColor(shot.pixel(3, shot.height() / 2)), QColor(255, 255, 191));
        QCOMPARE(QColor(shot.pixel(12, 12)), QColor(Qt::white));
    }

    void liveGraphTogglesOpenAndClose()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.w->captureState().MsMax = 16;
        // 16 m/s is 57.6 km/h (16 × 3.6), so the Km/H graph's maximum must be at least that.
        fx.w->captureState().KmhMax = kmhScaleFor(16);
        fx.w->ToolButton8->click();
        Tformgvms* ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(ms);
        QCOMPARE(ms->windowTitle(), QStringLiteral("Gráfico de velocidade em M/S (Pressione <I> para imprimir)"));
        QCOMPARE(ms->canvas().state().YMax, 16.0f);
        QCOMPARE(ms->canvas().state().LeftMargin, 45);
        QCOMPARE(ms->pos().x(), 0);
        fx.w->GrficoduranteacapturaKmH1->trigger();
        Tformgvms* kmh = fx.w->liveGraphs().window(LiveGraphKind::Kmh);
        QVERIFY(kmh);
        QCOMPARE(kmh->objectName(), QStringLiteral("grafkh"));
        QVERIFY(kmh->canvas().state().YMax >= 57.6f);
        // This item toggles: it closes the open M/S graph while the Km/H graph stays.
        fx.w->Grficoduranteacaptura1->trigger();
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Ms));
        QVERIFY(fx.w->liveGraphs().window(LiveGraphKind::Kmh));
    }

    // With four splits every segment is drawn from the origin. With ten splits the view starts at
    // x = 4 and draws 7 segments, the first from (4, 10).
    void liveGraphsFollowTheTestBuffer_data()
    {
        QTest::addColumn<int>("lastSensor");
        QTest::addColumn<float>("xMin");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QPointF>("firstFrom");
        QTest::newRow("four splits") << 4 << 0.0f << 4 << QPointF(0, 0);
        QTest::newRow("ten splits") << 10 << 4.0f << 7 << QPointF(4, 10);
    }

    void liveGraphsFollowTheTestBuffer()
    {
        QFETCH(int, lastSensor);
        QFETCH(float, xMin);
        QFETCH(int, segments);
        QFETCH(QPointF, firstFrom);
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        // Sensor 0 carries only the 153 ms reaction time shown in the banner. Each later sensor
        // covers 10 m in 2000 ms (5 m/s) or 1000 ms (10 m/s), and both rows end on an even sensor
        // at 10 m/s.
        std::vector<RecordSpec> r{{0, 0, 153}};
        for (int s = 1; s <= lastSensor; ++s)
            r.push_back({s, 10, s % 2 ? 2000 : 1000}); // 5, 10, 5, 10 ... m/s
        fx.sendTest(21, r, false);
        QVERIFY(fx.drain());
        Tformgvms* ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(ms);
        QCOMPARE(ms->bannerText(), QStringLiteral("Tempo de reação: 153ms"));
        QCOMPARE(ms->canvas().state().XMin, xMin);
        const auto& segs = ms->canvas().segments();
        QCOMPARE(int(segs.size()), segments);
        QCOMPARE(QPointF(segs.front().x1, segs.front().y1), firstFrom);
        QCOMPARE(QPointF(segs.back().x2, segs.back().y2), QPointF(lastSensor, 10));
        QCOMPARE(segs.back().color, QColor(0, 128, 0));
        QCOMPARE(ms->windowTitle(), QStringLiteral("Gráfico de Velocidade (Pressione <I> para imprimir)"));
        // The Km/H feed of the same buffer.
        const LiveGraphData kmh = liveGraphData(fx.w->captureState(), LiveGraphKind::Kmh);
        // The last value, 10 m/s, becomes 36 km/h in the Km/H feed.
        QCOMPARE(kmh.values[std::size_t(lastSensor)], 36.0);
        QCOMPARE(kmh.yMax, double(fx.w->captureState().KmhMax));
    }

    // FormActivate destroys chart windows it does not own as well; the QPointer turning null
    // proves that the stray Tformgvms was deleted.
    void activationDestroysChartWindows()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.w->Grficoduranteacaptura1Click();
        QPointer<Tformgvms> other = new Tformgvms;
        fx.w->FormActivate();
        QVERIFY(!other);
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Ms));
    }

    // Activation passes to the main window either from the chart itself or from the capture picker
    // named "concap".
    void switchingFromAChartToTheMainWindowDestroysCharts_data()
    {
        QTest::addColumn<bool>("fromPicker");
        QTest::newRow("from the chart") << false;
        QTest::newRow("from the capture picker") << true;
    }

    void switchingFromAChartToTheMainWindowDestroysCharts()
    {
        QFETCH(bool, fromPicker);
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.w->activateWindow();
        // Activation goes through the window system, so each change is awaited with QTRY rather
        // than assumed.
        QTRY_VERIFY(fx.w->isActiveWindow());
        fx.w->Grficoduranteacaptura1Click();
        QPointer<Tformgvms> ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QWidget* from = ms;
        if (fromPicker) {
            fx.w->openCapturePicker();
            from = findFormByName(QStringLiteral("concap"));
            QVERIFY(from);
        }
        from->activateWindow();
        QTRY_VERIFY(from->isActiveWindow());
        fx.w->activateWindow();
        QTRY_VERIFY(!ms);
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Ms));
    }

    // The counterpart: a dialog parented to the main window is activated and then destroyed.
    // Coming back from it must keep the chart, and spin(50) gives any deferred deletion time to
    // happen.
    void returningFromADialogKeepsCharts()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.w->activateWindow();
        QTRY_VERIFY(fx.w->isActiveWindow());
        fx.w->Grficoduranteacaptura1Click();
        QPointer<Tformgvms> ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        {
            QDialog question(fx.w.get());
            question.show();
            question.activateWindow();
            QTRY_VERIFY(question.isActiveWindow());
        } // gone, as a message box is after its answer
        fx.w->activateWindow();
        QTRY_VERIFY(fx.w->isActiveWindow());
        PlixFixture::spin(50);
        QVERIFY(ms);
    }

    void minimiseHidesAndRestoreShowsTheOtherWindows()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        fx.sendTest(5, splits(150, {{10, 2000}}), false);
        QVERIFY(fx.drain());
        TfrmCapturando* progress = fx.w->captureControl().progressWindow();
        Tformgvms* ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(progress->isVisible() && ms->isVisible());
        // Called directly, as the progress window's timer would, so the progress window is hidden
        // before minimising.
        progress->tmHideTimer(); // its timer hid it

        // Minimising hides the graph, and restoring must show again both the graph and the
        // progress window that its timer had hidden.
        fx.w->showMinimized();
        QTRY_VERIFY(!ms->isVisible());
        fx.w->showMaximized();
        QTRY_VERIFY(ms->isVisible());
        QVERIFY(progress->isVisible());
        QVERIFY(fx.w->isVisible());
    }

    void restoreAfterAStoppedCaptureShowsNoCaptureWindow()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        fx.sendTest(5, splits(150, {{10, 2000}}), true);
        QVERIFY(fx.drain());
        QPointer<TfrmCapturando> progress = fx.w->captureControl().progressWindow();
        QVERIFY(progress && progress->isVisible());
        fx.w->Capturar1Click(); // nothing pending: nothing asked
        QVERIFY(!fx.w->captureControl().CaptureActive());
        QVERIFY(progress && !progress->isVisible());

        // After the capture has stopped, minimising and restoring must bring back only the main
        // window. The evaluation saved from test 5 stays.
        fx.w->showMinimized();
        QTRY_VERIFY(fx.w->isMinimized());
        fx.w->showMaximized();
        QTRY_VERIFY(!fx.w->isMinimized());
        PlixFixture::spin(50);
        // The ended period's windows stay away; plix itself is back.
        QVERIFY(fx.w->isVisible());
        QVERIFY(progress && !progress->isVisible());
        QVERIFY(!findFormByName(QStringLiteral("concap")));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<Tformgvms*>(w) || !w->isVisible(), "a chart window came back");
        QCOMPARE(fx.evaluations(), QList<int>{5});
    }

    void menuItemsAndTwinsAgree()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        // The catalogue windows open modally; note which one and close it.
        QStringList opened;
        // Every 20 ms the timer rejects the active modal dialog and records its class and title.
        // trigger() and click() block until then, so each pair adds exactly two entries.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
                d->reject();
            }
        });
        closer.start(20);
        struct Pair { QAction* item; QToolButton* twin; };
        for (Pair p : {Pair{fx.w->Usuarios1, fx.w->ToolButton3}, Pair{fx.w->Grupos1, fx.w->ToolButton4},
                       Pair{fx.w->Protocolos1, fx.w->ToolButton6}}) {
            opened.clear();
            p.item->trigger();
            p.twin->click();
            QCOMPARE(opened.size(), 2);
            QCOMPARE(opened[0], opened[1]);
        }
        // After the loop, opened holds only the last pair, Protocolos1, and section() takes the
        // class name before the first space.
        QCOMPARE(opened.first().section(QLatin1Char(' '), 0, 0), QStringLiteral("zarnel::TForm2"));
        // The data spreadsheet, from the menu and from its toolbar button.
        opened.clear();
        fx.w->Planilhadedados1->trigger();
        fx.w->ToolButton12->click();
        QCOMPARE(opened, (QStringList{"zarnel::TForm5 Planilha de dados", "zarnel::TForm5 Planilha de dados"}));
        // The spreadsheet, once rejected, is not kept by the main window.
        QVERIFY(!fx.w->spreadsheet());
        closer.stop();

        QCOMPARE(fx.w->Sair->toolTip(), QStringLiteral("Encerra o sistema"));
        fx.dialogs.clear();
        // Dialogs are cleared before clicking, so closing is checked through the closed signal
        // alone.
        fx.w->ToolButton1->click();
        QTRY_COMPARE(fx.closedSignals, 1);
    }
};

// Runs every WindowTests slot with the given arguments and returns QTest's result.
int runWindowTests(int argc, char** argv)
{
    WindowTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window.moc"
