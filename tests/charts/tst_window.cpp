// The chart window: caption, banner layout, close rule, read-out, clipboard
// and printing (to a PDF instead of a printer).
#include "ChartTests.h"
#include "charts/ChartWindow.h"
#include "common/Error.h"
#include "common/ScriptedDialogs.h"
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QPdfWriter>
#include <QToolTip>
#include <QTemporaryDir>
#include <QtTest>

using namespace zarnel;

namespace {

// Draws the chart the read-out, clipboard and print tests share: axes 0..6 by 0..9 with margins 45
// and 10, then one red segment from (0,0) to (1,5).
void drawSample(Tformgvms& w)
{
    w.SetTitle(QStringLiteral("Comparativo Velocidade x Intervalo"));
    w.SetAxisNames(QStringLiteral("Intervalo"), QStringLiteral("M/S"));
    w.SetMargins(45, 10);
    w.SetYRange(0, 9);
    w.SetXRange(0, 6);
    w.DrawFrame();
    w.SetColors(QColor(255, 0, 0), Qt::white);
    w.DrawSegment(0, 0, 1, 5);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void createdEmpty();
    void captionFollowsTitle();
    void bannerMovesImage();
    void closeRule_data();
    void closeRule();
    void mouseReadout();
    void readoutWhileAnotherWindowIsActive();
    void repaintPutsChartOnClipboard();
    void printKeys_data();
    void printKeys();
    void printCancelled();
    void printFailureIsReported();
    void destroyAllChartWindows();
    void destroyedWhilePrinting();

private:
    // Removed with the test object, taking the PDFs of the print tests with it.
    QTemporaryDir dir_;
};

// Defaults of a new window: 622 × 488, a 601 × 467 image at (8, 8), stay-on-top, border icons and
// a hidden banner.
void WindowTest::createdEmpty()
{
    Tformgvms w;
    QVERIFY(w.windowTitle().isEmpty());
    QVERIFY(w.canvas().state().Title.isEmpty());
    QVERIFY(w.bannerText().isEmpty());
    QCOMPARE(w.size(), QSize(622, 488));
    QVERIFY(w.stayOnTop());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.hasBorderIcons());
    QCOMPARE(w.imageWidget()->geometry(), QRect(8, 8, 601, 467));
    QVERIFY(!w.bannerWidget()->isVisibleTo(&w));
}

void WindowTest::captionFollowsTitle()
{
    Tformgvms w;
    // SetTitle sets the chart title and a window caption with the print-key hint appended.
    w.SetTitle(QStringLiteral("Gráfico de Velocidade"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Gráfico de Velocidade (Pressione <I> para imprimir)"));
    QCOMPARE(w.canvas().state().Title, QStringLiteral("Gráfico de Velocidade"));
}

// With a banner the image moves from y 8 to y 56 and its height drops from 467 to 411, with the
// bitmap following; geometry is checked only after SetYRange.
void WindowTest::bannerMovesImage()
{
    Tformgvms w;
    w.setBannerText(QStringLiteral("Tempo de reação: 153ms"));
    QCOMPARE(w.bannerWidget()->text(), QStringLiteral("Tempo de reação: 153ms"));
    w.SetYRange(0, 9);
    QVERIFY(w.bannerWidget()->isVisibleTo(&w));
    QCOMPARE(w.bannerWidget()->geometry(), QRect(8, 8, 601, 41));
    QCOMPARE(w.imageWidget()->geometry(), QRect(8, 56, 601, 411));
    QCOMPARE(w.canvas().bitmap().size(), QSize(601, 411));
    QCOMPARE(w.bannerWidget()->font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(w.bannerWidget()->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Clearing the text and calling SetYRange again restores the layout without banner.
    w.setBannerText(QString());
    w.SetYRange(0, 9);
    QVERIFY(!w.bannerWidget()->isVisibleTo(&w));
    QCOMPARE(w.imageWidget()->geometry(), QRect(8, 8, 601, 467));
}

void WindowTest::closeRule_data()
{
    QTest::addColumn<bool>("icons");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("closes");
    // Border icons allow closing whatever the Tag; without them only Tag 1 does.
    QTest::newRow("with border icons") << true << 0 << true;
    QTest::newRow("no icons, Tag 0") << false << 0 << false;
    QTest::newRow("no icons, Tag 1") << false << 1 << true;
}

void WindowTest::closeRule()
{
    QFETCH(bool, icons);
    QFETCH(int, tag);
    QFETCH(bool, closes);
    Tformgvms w;
    w.setBorderIcons(icons);
    w.setTag(tag);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.close(), closes);
    QCOMPARE(w.isVisible(), !closes); // closing only hides
    QCOMPARE(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), true);
    // Without border icons the window is undecorated (no close box under any
    // window manager) and draws its caption above the unchanged client area.
    QCOMPARE(bool(w.windowFlags() & Qt::FramelessWindowHint), !icons);
    QCOMPARE(w.ownCaption()->isVisibleTo(&w), !icons);
    QCOMPARE(w.clientArea()->size(), QSize(622, 488));
    // The window grows by CaptionHeight so the client area keeps its 622 × 488 below the drawn
    // caption.
    QCOMPARE(w.clientArea()->y(), icons ? 0 : Tformgvms::CaptionHeight);
    QCOMPARE(w.height(), 488 + (icons ? 0 : Tformgvms::CaptionHeight));
}

void WindowTest::mouseReadout()
{
    Tformgvms w;
    drawSample(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseMove(w.imageWidget(), QPoint(323, 40));
    // The read-out uses a comma as decimal separator and pads each number to seven characters;
    // QTRY waits for the move to be handled.
    QTRY_COMPARE(w.hint(), QStringLiteral("[X:   3,00][Y:   9,00]"));
    QCOMPARE(w.imageWidget()->toolTip(), w.hint());
}

// The read-out must appear on hover, without a click, while another window stays active.
void WindowTest::readoutWhileAnotherWindowIsActive()
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Tformgvms w;
    drawSample(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&main);
    QTRY_VERIFY(main.isActiveWindow());
    QVERIFY(!w.isActiveWindow());

    // Hovering, no click: the tooltip shows the read-out of the pointer.
    QTest::mouseMove(w.imageWidget(), QPoint(300, 100));
    QTest::mouseMove(w.imageWidget(), QPoint(323, 40));
    QTRY_VERIFY(QToolTip::isVisible());
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("[X:   3,00][Y:   9,00]"));
    QVERIFY(main.isActiveWindow());
    // Hides the tooltip so it does not outlive this test.
    QToolTip::hideText();
}

// Refresh shows the bitmap and copies it to the clipboard; the copy is converted to RGB32 so only
// content, not image format, is compared.
void WindowTest::repaintPutsChartOnClipboard()
{
    Tformgvms w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    drawSample(w);
    w.Refresh();
    QCOMPARE(w.shownImage(), w.canvas().bitmap());
    const QImage clip = QGuiApplication::clipboard()->image();
    QCOMPARE(clip.size(), QSize(601, 467));
    QCOMPARE(clip.convertToFormat(QImage::Format_RGB32), w.canvas().bitmap());
}

void WindowTest::printKeys_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<bool>("prints");
    QTest::newRow("I") << 'I' << true;
    QTest::newRow("i") << 'i' << true;
    QTest::newRow("P") << 'P' << true;
    QTest::newRow("p") << 'p' << true;
    QTest::newRow("other key") << 'x' << false;
}

void WindowTest::printKeys()
{
    QFETCH(char, key);
    QFETCH(bool, prints);
    const QString pdf = dir_.filePath(QStringLiteral("chart-%1.pdf").arg(QLatin1Char(key)));
    Tformgvms w;
    drawSample(w);
    // Starts true so the check below also fails if the provider is never called.
    bool askedWhileOnTop = true;
    // The provider receives the window as parent and returns the device to print on, here a
    // QPdfWriter.
    w.setPrintDeviceProvider([&](QWidget* parent) -> std::unique_ptr<QPagedPaintDevice> {
        askedWhileOnTop = static_cast<Tformgvms*>(parent)->stayOnTop()
                          || (parent->windowFlags() & Qt::WindowStaysOnTopHint);
        return std::make_unique<QPdfWriter>(pdf);
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, key);
    QCOMPARE(QFileInfo::exists(pdf), prints);
    if (prints) {
        // More than 1000 bytes shows the chart was written, not just an empty file.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // The window must not be on top while the provider runs, and must be on top again
        // afterwards.
        QVERIFY(!askedWhileOnTop);
    }
    QVERIFY(w.stayOnTop());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.isVisible());
}

// A provider returning no device means cancel: it is asked once, printChart returns false, no
// message appears and stay-on-top is restored.
void WindowTest::printCancelled()
{
    ScriptedDialogs dialogs;
    Tformgvms w;
    drawSample(w);
    int asked = 0;
    w.setPrintDeviceProvider([&](QWidget*) { ++asked; return std::unique_ptr<QPagedPaintDevice>(); });
    QVERIFY(!w.printChart());
    QCOMPARE(asked, 1);
    QVERIFY(w.stayOnTop());
    QVERIFY(dialogs.calls().isEmpty());
}

void WindowTest::printFailureIsReported()
{
    ScriptedDialogs dialogs;
    // Scripts the answer to the message the failure shows.
    dialogs.answerButton(Ok);
    Tformgvms w;
    drawSample(w);
    w.setPrintDeviceProvider([](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        return std::make_unique<QPdfWriter>(QStringLiteral("/nonexistent-folder/chart.pdf"));
    });
    // Expects the warning QPainter gives on the failed begin; the test fails if it does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!w.printChart());
    QVERIFY(w.stayOnTop());
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls().front().icon, MsgIcon::Critical);
    QCOMPARE(dialogs.calls().front().text, QStringLiteral("Não foi possível imprimir o gráfico."));

    // A provider that throws is reported the same way and changes nothing else.
    dialogs.clear();
    dialogs.answerButton(Ok);
    w.setPrintDeviceProvider([](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        throw zarnel::Error(QStringLiteral("impressora ocupada"));
    });
    QVERIFY(!w.printChart());
    QVERIFY(w.stayOnTop());
    // For a thrown Error the message shown is the error's own text.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("impressora ocupada")});
}

// Every chart window is deleted by the time the call returns, including one without border icons
// and Tag 0 that close() would refuse; the plain QWidget stays.
void WindowTest::destroyAllChartWindows()
{
    QPointer<Tformgvms> a(new Tformgvms);
    QPointer<Tformgvms> b(new Tformgvms);
    b->setBorderIcons(false);
    QWidget other;
    zarnel::destroyAllChartWindows();
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
}

void WindowTest::destroyedWhilePrinting()
{
    // A capture stop behind the print dialog destroys the chart windows: the
    // one printing goes once its dialog is done, not under it.
    const QString pdf = dir_.filePath(QStringLiteral("stopped.pdf"));
    QPointer<Tformgvms> w(new Tformgvms);
    drawSample(*w);
    w->setPrintDeviceProvider([&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        zarnel::destroyAllChartWindows();
        return std::make_unique<QPdfWriter>(pdf);
    });
    // Printing still completes and reports success, and the window survives the call with Tag set
    // to 1.
    QVERIFY(w->printChart());
    QVERIFY(!w.isNull());
    QCOMPARE(w->Tag(), 1);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    // The deletion was posted, so flushing deferred-delete events is what removes the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

int zarnel::test::runWindowTests(int argc, char** argv)
{
    WindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window.moc"
