// Work a window leaves until its first paint: it runs after that paint,
// once, and never for a window that is not painted.
#include "common/AfterFirstPaint.h"
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace zarnel;

namespace {

class Counted : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class AfterFirstPaintTests : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstPaint()
    {
        Counted w;
        w.resize(200, 100);
        QList<int> paintsWhenRun;
        AfterFirstPaint::run(&w, [&] { paintsWhenRun << w.paints; });
        QCoreApplication::processEvents();
        QVERIFY(paintsWhenRun.isEmpty()); // not shown, not painted
        w.show();
        QTRY_COMPARE(paintsWhenRun.size(), 1);
        QVERIFY(paintsWhenRun.first() >= 1);
        QTRY_VERIFY(!w.findChild<AfterFirstPaint*>());
        // Later paints run nothing.
        w.repaint();
        w.hide();
        w.show();
        w.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(paintsWhenRun.size(), 1);
    }

    void nothingForAWindowNeverPainted()
    {
        bool ran = false;
        auto w = std::make_unique<QWidget>();
        AfterFirstPaint::run(w.get(), [&] { ran = true; });
        QPointer<AfterFirstPaint> helper = w->findChild<AfterFirstPaint*>();
        QVERIFY(helper);
        QCoreApplication::processEvents();
        w.reset();
        QVERIFY(!helper); // went with its window
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

int runAfterFirstPaintTests(int argc, char** argv)
{
    AfterFirstPaintTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_afterfirstpaint.moc"
