// One plix per data folder and capture block, as a user meets it under a
// real window manager (Xvfb with openbox): a second start says so in a box
// that closes by itself, brings the first plix forward and ends within 10 s,
// without opening the store or the block; a killed plix does not stop the
// next one; print runs beside it in any number.
#include "CaptureNames.h"
#include "HelperPath.h"
#include "ServiceBlock.h"
#include "TestHome.h"
#include "X11Desk.h"
#include "X11Windows.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <memory>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

const QString kPlix = helperPath(PLIX_EXE);
const QString kPrint = helperPath(PRINT_EXE);
// Titles: plix's main window ("Zarnel " + " " + version), the box of a
// second start, the printer.
const QByteArray kPlixMain("Zarnel  ");
const QByteArray kSecondStartBox("Zarnel - Cronometragem");
const QByteArray kPrinter("Zarnel Printer");

// A program of the suite started as from the desktop, ended when the test ends.
struct Program {
    QProcess process;
    Program(const QString& exe, const QString& home, const QByteArray& suffix)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        env.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(exe, {});
    }
    ~Program()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(15000))
            process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    // The first window of this process whose title starts with prefix; 0 when none came.
    quint32 window(const QByteArray& prefix, int ms = 30000) const
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            const QList<quint32> w = windowsOf(pid(), prefix);
            if (!w.isEmpty())
                return w.first();
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return 0;
            QTest::qWait(50);
        }
    }
};

// Whether process pid has a file open or mapped whose path contains one of names.
bool holdsAny(qint64 pid, const QStringList& names)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QStringList paths;
    for (const QFileInfo& fd : QDir(proc + QStringLiteral("fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        paths << fd.symLinkTarget();
    QFile maps(proc + QStringLiteral("maps"));
    if (maps.open(QIODevice::ReadOnly))
        paths << QString::fromLocal8Bit(maps.readAll());
    for (const QString& p : paths)
        for (const QString& n : names)
            if (p.contains(n))
                return true;
    return false;
}

qsizetype above(const X11Desk& desk, quint32 a, quint32 b)
{
    const QList<quint32> order = desk.stacking();
    return order.indexOf(a) - order.indexOf(b);
}

// The highest of plix's windows now (a box may be made again when it joins
// the stay-on-top layer).
quint32 highest(const X11Desk& desk, qint64 pid)
{
    const QList<quint32> order = desk.stacking();
    const QList<quint32> own = windowsOf(pid, kPlixMain);
    quint32 top = 0;
    for (quint32 w : own)
        if (!top || order.indexOf(w) > order.indexOf(top))
            top = w;
    return top;
}

QByteArray uniqueSuffix(const char* what)
{
    static int n = 0;
    return QByteArray("-inst") + what + QByteArray::number(::getpid()) + '-' + QByteArray::number(++n);
}

} // namespace

class InstanceTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under Xvfb with the xcb platform");
        QString why;
        QVERIFY2(desk_.startWindowManager(&why), qPrintable(why));
    }

    void secondStartSaysSoRaisesTheFirstAndEnds_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("sameBlock");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("said");
        QTest::newRow("same folder and block") << true << true << true << QStringLiteral("com esta pasta de dados");
        QTest::newRow("same folder, other block") << true << false << true << QStringLiteral("com esta pasta de dados");
        QTest::newRow("same block, other folder") << false << true << true << QStringLiteral("deste serviço de captura");
        // Without the service the first plix waits on its message box, which comes forward.
        QTest::newRow("first waiting on a box") << true << true << false << QStringLiteral("com esta pasta de dados");
    }
    void secondStartSaysSoRaisesTheFirstAndEnds()
    {
        QFETCH(bool, sameFolder);
        QFETCH(bool, sameBlock);
        QFETCH(bool, service);
        QFETCH(QString, said);
        TestHome home;
        TestHome otherHome;
        const QByteArray suffix = uniqueSuffix("a");
        ServiceBlock block(captureNames(suffix));
        if (service)
            QVERIFY(block.open());
        Program first(kPlix, home.path(), suffix);
        QVERIFY2(first.window(kPlixMain), "the first plix did not show its window");

        // Another window over it, as the user left the desktop.
        QWidget cover;
        cover.setWindowTitle(QStringLiteral("outra janela"));
        cover.resize(1000, 800);
        cover.show();
        QVERIFY(QTest::qWaitForWindowActive(&cover));
        // plix may still be settling its own window: the cover is raised
        // until it stands above it.
        const auto coverOnTop = [&] {
            cover.raise();
            return above(desk_, quint32(cover.winId()), highest(desk_, first.pid())) > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(coverOnTop(), 10000);

        const QByteArray secondSuffix = sameBlock ? suffix : uniqueSuffix("b");
        const QString secondHome = sameFolder ? home.path() : otherHome.path();
        QDeadlineTimer tenSeconds(10000);
        Program second(kPlix, secondHome, secondSuffix);
        QVERIFY(second.process.waitForStarted(5000));
        // Nobody answers the box; meanwhile neither the store nor the block is open.
        QVERIFY2(second.window(kSecondStartBox, 8000), "the second start said nothing");
        const QStringList touched{QDir(secondHome).filePath(QStringLiteral("zarnel.db")),
                                  QString::fromLatin1(captureNames(secondSuffix).memoryFile()),
                                  QString::fromLatin1(captureNames(secondSuffix).mutexFile())};
        if (second.process.state() == QProcess::Running)
            QVERIFY(!holdsAny(second.pid(), touched));
        QTRY_VERIFY_WITH_TIMEOUT(above(desk_, highest(desk_, first.pid()), quint32(cover.winId())) > 0, 8000);
        X11Desk::shoot(QStringLiteral("second-start-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(second.process.waitForFinished(int(std::max<qint64>(0, tenSeconds.remainingTime()))),
                 "the second start did not end within 10 s");
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(second.process.readAllStandardError());
        QVERIFY2(err.contains(said) && err.contains(QStringLiteral("trazida para a frente")), qPrintable(err));
        if (!sameFolder)
            QVERIFY(!QFile::exists(QDir(secondHome).filePath(QStringLiteral("zarnel.db"))));
        if (!sameBlock)
            QVERIFY(!QFile::exists(QString::fromLatin1(captureNames(secondSuffix).memoryFile())));
        // The first goes on.
        QCOMPARE(first.process.state(), QProcess::Running);
        QVERIFY(!windowsOf(first.pid(), kPlixMain).isEmpty());
    }

    // Locks are per folder and block: another lab's folder and block start.
    void otherFolderAndBlockStartBeside()
    {
        TestHome home, otherHome;
        const QByteArray suffix = uniqueSuffix("c"), otherSuffix = uniqueSuffix("d");
        ServiceBlock service(captureNames(suffix)), otherService(captureNames(otherSuffix));
        QVERIFY(service.open() && otherService.open());
        Program first(kPlix, home.path(), suffix);
        QVERIFY(first.window(kPlixMain));
        Program second(kPlix, otherHome.path(), otherSuffix);
        QVERIFY2(second.window(kPlixMain), "a plix of another folder and block was refused");
    }

    // A plix killed outright leaves its lock files behind; the kernel dropped
    // the locks, so the next plix starts as the first.
    void killedPlixDoesNotBlockTheNext()
    {
        TestHome home;
        const QByteArray suffix = uniqueSuffix("e");
        ServiceBlock service(captureNames(suffix));
        QVERIFY(service.open());
        {
            Program killed(kPlix, home.path(), suffix);
            QVERIFY(killed.window(kPlixMain));
            killed.process.kill();
            QVERIFY(killed.process.waitForFinished(10000));
        }
        Program next(kPlix, home.path(), suffix);
        QVERIFY2(next.window(kPlixMain), "the plix after a killed one did not start");
        QVERIFY(windowsOf(next.pid(), kSecondStartBox).isEmpty());
    }

    void printRunsBesideInAnyNumber()
    {
        TestHome home;
        const QByteArray suffix = uniqueSuffix("f");
        ServiceBlock service(captureNames(suffix));
        QVERIFY(service.open());
        Program plix(kPlix, home.path(), suffix);
        QVERIFY(plix.window(kPlixMain));
        Program print1(kPrint, home.path(), suffix);
        Program print2(kPrint, home.path(), suffix);
        QVERIFY(print1.window(kPrinter));
        QVERIFY(print2.window(kPrinter));
    }

private:
    X11Desk desk_;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startWatchdog(240000);
    InstanceTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_instance.moc"
