// Screenshots of the operator's window for a visual check under Xvfb with a
// window manager; not a test.
//   capture_service_shots FOLDER
// writes FOLDER/1-connected.png (found the device, athlete chosen),
// 2-running.png (two gates timed), 3-sent.png, 4-lost.png (the cable pulled
// mid-run) and 5-missing.png (the controller skipped a gate).
#include "WindowRig.h"
#include "window/GateBoard.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Set from argv[1] before the first shot.
QString folder;

void shot(const QString& name)
{
    QTest::qWait(400); // the window manager and the paint settle
    // grabWindow(0) captures the whole primary screen, not just the window.
    QApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

bool waitFor(const std::function<bool()>& ready)
{
    // Polls every 20 ms for up to 10 s and returns the condition's final value, so the caller can
    // tell whether it timed out.
    QDeadlineTimer deadline(10000);
    while (!ready() && !deadline.hasExpired())
        QTest::qWait(20);
    return ready();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exits with 2 when no folder is given and with 1 when the device is never reported as
    // connected.
    if (argc < 2)
        return 2;
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        w.move(40, 30);
        if (!waitFor([&] { return w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")); }))
            return 1;
        rig.chooseAthlete(QStringLiteral("joana"), 7);
        shot(QStringLiteral("1-connected.png"));
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        // The start and two gates. The result of the following wait is not checked, so the shot is
        // taken even if the board lags.
        rig.sprint(2);
        waitFor([&] { return w.board()->timeText(2) == QStringLiteral("3,100 s"); });
        shot(QStringLiteral("2-running.png"));
        auto* t = qobject_cast<FakeTimer*>(rig.device.get());
        // The last two gate edges complete the run, which lets it be sent.
        t->edgeAfter(true, 1105000);
        t->edgeAfter(true, 1062000);
        waitFor([&] { return w.runState()->text().startsWith(QStringLiteral("Teste 1 enviado")); });
        shot(QStringLiteral("3-sent.png"));
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        rig.sprint(1);
        waitFor([&] { return w.board()->timeText(1) == QStringLiteral("1,890 s"); });
        // The cable is pulled after the first gate of the second run, while that run is still
        // open.
        rig.device->hangUp();
        waitFor([&] { return w.deviceStatus()->text().contains(QStringLiteral("desconectado")); });
        shot(QStringLiteral("4-lost.png"));
    }
    {
        // The timer rig is destroyed at the end of the block above, before this controller rig is
        // built.
        WindowRig rig(DeviceKind::Controller);
        OperatorWindow& w = *rig.window;
        w.move(40, 30);
        if (!waitFor([&] { return w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")); }))
            return 1;
        rig.chooseAthlete(QStringLiteral("maria"), 9);
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        auto* c = qobject_cast<FakeController*>(rig.device.get());
        // Terminals 1, 2 and 4 fire and terminal 3 never does, which the window reports as not
        // fired.
        c->event(1, 1000, true);
        c->event(2, 2890, true);
        c->event(4, 5205, true);
        waitFor([&] { return w.runState()->text().contains(QStringLiteral("não disparou")); });
        shot(QStringLiteral("5-missing.png"));
    }
    return 0;
}
