// Start-up of the main window: with and without the capture service, a
// block that cannot be had, a store that cannot be opened, the start-up
// wait and the window named on the command line.
#include "CloseRequest.h"
#include "PlixApp.h"
#include "PlixFixture.h"
#include "SingleInstance.h"
#include "StartupWait.h"
#include "common/AfterFirstPaint.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

// Each slot builds its own PlixFixture or TestHome, so the slots share no window or store. They do
// share process state: the ZARNEL_STARTUP_WAIT_MS variable and the application font, which the
// slots that change them put back or set to 0.
class StartupTests : public QObject {
    Q_OBJECT

private slots:
    // With the capture service absent, start() still succeeds. It shows exactly one Ok dialog,
    // disables both capture controls and puts a disabled explanatory memo in view.
    void serviceAbsentDisablesCapture()
    {
        PlixFixture fx(PlixFixture::Absent);
        QVERIFY(fx.start());
        QCOMPARE(fx.dialogs.calls().size(), 1);
        const DialogCall& c = fx.dialogs.calls().first();
        QCOMPARE(c.text, QStringLiteral("A captura do sensor de plixeiras não está em execução.\n"
                                        "Verifique e execute novamente este aplicativo."));
        QVERIFY(c.caption.startsWith(QStringLiteral("Zarnel ")));
        // QCOMPARE needs both sides of one type, so the button set stored as an int is compared
        // with int(Ok).
        QCOMPARE(c.buttons, int(Ok));
        QVERIFY(!fx.w->Capturar1->isEnabled());
        QVERIFY(!fx.w->BitBtn1->isEnabled());
        QVERIFY(fx.w->Memo1->isVisible());
        QVERIFY(!fx.w->Memo1->isEnabled());
        QVERIFY(fx.w->Memo1->toPlainText().startsWith(QStringLiteral("A captura não está habilitada")));
        // The item cannot start a capture, whatever calls it.
        fx.w->Capturar1Click();
        QVERIFY(!fx.w->CaptureActive());
        QCOMPARE(fx.dialogs.calls().size(), 1);
        // The block plix made for itself is counted all the same.
        QTRY_COMPARE(fx.w->statusText(), QStringLiteral("Registros aguardando processamento: 0"));
    }

    // The counterpart of the absent case: no dialog, both controls enabled with their default
    // captions, the memo hidden and the poll running.
    void servicePresentEnablesCapture()
    {
        PlixFixture fx(PlixFixture::Present);
        QVERIFY(fx.start());
        QVERIFY(fx.dialogs.calls().isEmpty());
        QVERIFY(fx.w->Capturar1->isEnabled());
        QVERIFY(fx.w->BitBtn1->isEnabled());
        QVERIFY(!fx.w->Memo1->isVisible());
        QCOMPARE(fx.w->BitBtn1->text(), QStringLiteral("Iniciar &Captura"));
        QCOMPARE(fx.w->Capturar1->text(), QStringLiteral("&Capturar"));
        QVERIFY(fx.w->pollRunning());
    }

    // The main window shows no evaluation: they are read once it has been
    // painted, with nothing asked, and what another program stored before
    // then shows. A user who asks for them at once has them at once, and the
    // read after the paint does not move them again.
    void evaluationsAreReadAfterTheFirstPaint_data()
    {
        QTest::addColumn<bool>("askedAtOnce");
        QTest::newRow("nothing asked") << false;
        QTest::newRow("asked before the paint") << true;
    }
    void evaluationsAreReadAfterTheFirstPaint()
    {
        QFETCH(bool, askedAtOnce);
        PlixFixture fx;
        // A separate EvaluationTables on the same home folder writes rows as another program
        // would. QVERIFY inside the lambda returns only from the lambda on failure, though the
        // failure is still recorded for the slot.
        auto store = [&fx](int evaluation) {
            EvaluationTables other(fx.home.path());
            QSqlQuery q(other.store().db());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO maval (Avaliacao) VALUES (%1)").arg(evaluation)));
        };
        // Row 4 exists before start(), so it must be there whatever the order of opening.
        store(4);
        QVERIFY(fx.start());
        EvaluationTables& tables = fx.w->tables();
        // Right after start() only maval waits for the paint: the pending flag is set while the
        // avaliados table is already open.
        QVERIFY(tables.evaluationsPending());
        QVERIFY(tables.avaliados().active());
        // Row 9 lands after start() but before the post-paint read, so both rows precede whichever
        // opening of maval happens first.
        store(9);
        // Asking opens maval now and last() moves to row 9. The later post-paint read must leave
        // that cursor where it is.
        if (askedAtOnce) {
            Table& m = tables.maval();
            QVERIFY(m.active());
            m.last();
        }
        // The work queued by the paint has run once its helper is gone.
        QTRY_VERIFY(!fx.w->findChild<AfterFirstPaint*>());
        QVERIFY(!tables.evaluationsPending());
        Table& m = tables.maval();
        QVERIFY(m.active());
        QCOMPARE(m.recordCount(), 2);
        // Worked cases: asked at once, the cursor stays on the last row, 9; not asked, the read
        // after the paint opens maval on its first row, 4.
        QCOMPARE(m.fieldByName(QStringLiteral("Avaliacao")).asInteger(), askedAtOnce ? 9 : 4);
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    // Checks what start() sets up for the window and the process. The locale must give a comma
    // decimal point and short dates with the day first and two-digit day and month.
    void windowAndProcessSettings()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        // The title begins with "Zarnel" and two spaces, and the application name must equal the
        // whole title.
        QVERIFY(fx.w->windowTitle().startsWith(QStringLiteral("Zarnel  ")));
        QCOMPARE(fx.w->windowTitle(), QCoreApplication::applicationName());
        QVERIFY(fx.w->minimumWidth() >= 1024 && fx.w->minimumHeight() >= 646);
        QVERIFY(fx.w->width() >= 1024 && fx.w->height() >= 646);
        QCOMPARE(fx.w->palette().color(QPalette::Window), QColor(255, 255, 191));
        // Both sides are made canonical, so a symbolic link or a relative form of the temporary
        // folder still compares equal.
        QCOMPARE(QDir::current().canonicalPath(), QDir(fx.home.path()).canonicalPath());
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2024"));
        // A fresh start holds no criteria, no M/S live graph, no spreadsheet, and no pending, busy
        // or active capture.
        QVERIFY(fx.w->criteria().isEmpty());
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Ms));
        QVERIFY(!fx.w->spreadsheet());
        const CaptureState& s = fx.w->captureState();
        QVERIFY(!s.TestPending && !s.Busy && !fx.w->CaptureActive());
        QCOMPARE(s.MsMax, 9.0f);
        // The toolbar's hints, in order.
        const QStringList hints{fx.w->ToolButton3->toolTip(), fx.w->ToolButton4->toolTip(),
                                fx.w->ToolButton6->toolTip(), fx.w->ToolButton8->toolTip(),
                                fx.w->ToolButton12->toolTip(), fx.w->ToolButton10->toolTip(),
                                fx.w->ToolButton9->toolTip(), fx.w->BitBtn1->toolTip(),
                                fx.w->ToolButton1->toolTip()};
        // QStringList comparison is by position, so a hint on the wrong button fails even if the
        // set of texts is right.
        QCOMPARE(hints, (QStringList{"Cadastro de Avaliados", "Cadastro de Grupos", "Cadastro de Protocolos",
                                     "Visualizar gráfico durante a captura", "Planilha de dados",
                                     "Planilha de Avaliações por Avalidado", "Emissão de Relatórios",
                                     "Iniciar / Finalizar captura", "Finalizar Programa"}));
        QCOMPARE(fx.w->ToolButton3->size(), QSize(39, 39));
    }

    // The look is applied to qApp itself, and widgets created afterwards must inherit it.
    // QFontInfo reports the face actually resolved, so this fails if the face is not installed;
    // the old font is set back at the end.
    void fontsAreTheMetricCompatibleFaces()
    {
        const QFont old = QApplication::font();
        setUpApplicationLook(*qApp);
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
        PlixFixture fx(PlixFixture::Absent);
        QVERIFY(fx.start());
        QCOMPARE(QFontInfo(fx.w->Memo1->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(fx.w->BitBtn1->font()).family(), QStringLiteral("Liberation Sans"));
        QApplication::setFont(old);
    }

    // A blocked mutex file makes start() fail quietly: no dialog, closed emitted once, and maval
    // never opened.
    void missingBlockClosesWithoutMessage()
    {
        PlixFixture fx(PlixFixture::Absent);
        // A directory where the mutex should be: the block cannot be had.
        const QString blocker = QString::fromLatin1(captureNames(fx.suffix).mutexFile());
        QVERIFY(QDir().mkpath(blocker));
        const bool started = fx.start();
        // The directory is removed before any check, so a failed QVERIFY below does not leave it
        // behind.
        QDir().rmdir(blocker);
        QVERIFY(!started);
        QVERIFY(!fx.w->captureBlock());
        // The closed signal may be delivered after start() returns, hence the retrying compare.
        QTRY_COMPARE(fx.closedSignals, 1);
        QVERIFY(fx.dialogs.calls().isEmpty());
        QVERIFY(!fx.w->tables().maval().active());
    }

    // Here runPlix drives the whole start-up without a fixture. A file that is not a database must
    // give exit code 1 and one critical dialog naming zarnel.db, with the file left as it was.
    void unreadableStoreIsReportedAndKept()
    {
        TestHome home;
        ScriptedDialogs dialogs;
        const QByteArray junk("this is not a store, keep me");
        QFile f(home.file(QStringLiteral("zarnel.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
        f.close();
        QCOMPARE(runPlix(*qApp), 1);
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().icon, MsgIcon::Critical);
        QVERIFY(dialogs.calls().first().text.contains(QStringLiteral("zarnel.db")));
        // Read back and compared byte for byte, so any rewrite or truncation of the junk fails
        // here.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    // A second SQLite connection holds an exclusive lock with an open write. runPlix must keep
    // retrying for about the busy timeout before failing with exit code 1 and one dialog.
    void lockedStoreIsReportedAfterTheBusyTimeout()
    {
        TestHome home;
        ScriptedDialogs dialogs;
        const QString file = home.file(QStringLiteral("zarnel.db"));
        { Store create(file, {}); }
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // In EXCLUSIVE locking mode SQLite keeps its lock once it has written. The table, the
            // open BEGIN EXCLUSIVE and the insert keep the store held for the whole runPlix call.
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE held (x)")));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO held VALUES (1)")));
            QElapsedTimer t;
            t.start();
            QCOMPARE(runPlix(*qApp), 1);
            // The 500 ms slack allows for timer granularity: with a 5000 ms timeout, an elapsed
            // time of 4500 ms or more passes.
            QVERIFY(t.elapsed() >= Store::busyTimeoutMs() - 500);
            QCOMPARE(dialogs.calls().size(), 1);
            QVERIFY(dialogs.calls().first().text.contains(QStringLiteral("zarnel.db")));
            // Committing and then counting one row in held shows that plix's failed start neither
            // rolled back nor lost the locker's write.
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            q.finish();
            other.close();
        }
        // removeDatabase is called after the handle and its query have left scope, so Qt does not
        // find the connection still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        Store reopened(file, {});
        QSqlQuery q(reopened.db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM held")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Only a non-negative integer within range is taken as given, as 0 and 250 are. Unset, text,
    // negative and 700000 all fall back to 5000 ms.
    void startupWaitIsConfigurable_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("unset") << QByteArray() << 5000;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("short") << QByteArray("250") << 250;
        QTest::newRow("not a number") << QByteArray("soon") << 5000;
        QTest::newRow("negative") << QByteArray("-1") << 5000;
        QTest::newRow("too long") << QByteArray("700000") << 5000;
    }

    void startupWaitIsConfigurable()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, ms);
        const QByteArray old = qgetenv("ZARNEL_STARTUP_WAIT_MS");
        // isNull, not isEmpty, picks the "unset" row, whose QByteArray is default-constructed; an
        // empty but set value would take the other branch.
        if (value.isNull())
            qunsetenv("ZARNEL_STARTUP_WAIT_MS");
        else
            qputenv("ZARNEL_STARTUP_WAIT_MS", value);
        QCOMPARE(startupWaitMs(), ms);
        qputenv("ZARNEL_STARTUP_WAIT_MS", old);
    }

    // With a 300 ms wait, a 50 ms single-shot timer must fire inside start(). This shows that the
    // wait processes events rather than blocking.
    void startupWaitKeepsEventsFlowing()
    {
        PlixFixture fx;
        qputenv("ZARNEL_STARTUP_WAIT_MS", "300");
        bool fired = false;
        QTimer::singleShot(50, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        QVERIFY(fx.start());
        // Set to 0 afterwards so the fixture's later steps and later slots start without waiting.
        qputenv("ZARNEL_STARTUP_WAIT_MS", "0");
        QVERIFY(t.elapsed() >= 300);
        QVERIFY(fired);
    }

    // Something is on screen at once: a small window says what the wait is
    // for, until the main window takes its place; the wait stays as long.
    void startupWaitShowsWhatItAwaits()
    {
        PlixFixture fx;
        qputenv("ZARNEL_STARTUP_WAIT_MS", "400");
        QStringList seen;
        // It starts true so that, if the zero-delay timer never ran, the !mainShown check fails.
        bool mainShown = true;
        // Posted before the start: runs as soon as the wait lets events flow.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    for (QLabel* l : w->findChildren<QLabel*>())
                        seen << l->text();
            mainShown = fx.w->isVisible();
        });
        QElapsedTimer t;
        t.start();
        QVERIFY(fx.start());
        qputenv("ZARNEL_STARTUP_WAIT_MS", "0");
        QVERIFY(t.elapsed() >= 400);
        // On failure, the message lists every label text seen, joined with '|'.
        QVERIFY2(seen.contains(QStringLiteral("Aguardando o serviço de captura...")), qPrintable(seen.join(u'|')));
        QVERIFY(!mainShown);
        QVERIFY(fx.w->isVisible());
        // topLevelWidgets also returns hidden windows, so the notice must have been destroyed, not
        // merely hidden.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != QStringLiteral("startupNotice"), "the start-up window outlives the wait");
    }

    // One plix per data folder and per block: each lock is taken by the
    // first, refused to later ones while it lives, free again after.
    void onePlixPerFolderAndBlock()
    {
        // Two folders and two block names give four combinations, and first holds folder one with
        // block A.
        TestHome one, two;
        const QByteArray a = "/qlvplixeira-lockA", b = "/qlvplixeira-lockB";
        auto first = std::make_unique<SingleInstance>(one.path(), a);
        QCOMPARE(first->heldElsewhere(), SingleInstance::Holder::Nobody);
        // Each temporary lives only until the end of its statement, so it holds nothing for the
        // next line. Same folder gives Folder, same block gives Block, and neither gives Nobody.
        QCOMPARE(SingleInstance(one.path(), b).heldElsewhere(), SingleInstance::Holder::Folder);
        QCOMPARE(SingleInstance(two.path(), a).heldElsewhere(), SingleInstance::Holder::Block);
        QCOMPARE(SingleInstance(two.path(), b).heldElsewhere(), SingleInstance::Holder::Nobody);
        // With false as the argument, the refusal text must start with the already-open message
        // and must not contain "trazida".
        const SingleInstance refused(one.path(), a);
        QVERIFY(refused.refusalText(false).startsWith(QStringLiteral("O Zarnel - Cronometragem já está aberto com esta pasta de dados:")));
        QVERIFY(!refused.refusalText(false).contains(QStringLiteral("trazida")));
        // Destroying first releases both locks, so a fresh instance on the same folder and block
        // sees Nobody.
        first.reset();
        QCOMPARE(SingleInstance(one.path(), a).heldElsewhere(), SingleInstance::Holder::Nobody);
    }

    // Only the first argument after the program name counts, and it must be a plain positive
    // decimal within range. Words, trailing letters, a sign, hex, zero, empty text and 99999999999
    // all give no handle.
    void windowHandleArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<qint64>("handle"); // -1: none
        QTest::newRow("none") << QStringList{"plix"} << qint64(-1);
        QTest::newRow("number") << QStringList{"plix", "1234"} << qint64(1234);
        QTest::newRow("only the first counts") << QStringList{"plix", "77", "88"} << qint64(77);
        QTest::newRow("word") << QStringList{"plix", "janela"} << qint64(-1);
        QTest::newRow("trailing letters") << QStringList{"plix", "12a"} << qint64(-1);
        QTest::newRow("negative") << QStringList{"plix", "-5"} << qint64(-1);
        QTest::newRow("hex") << QStringList{"plix", "0x1f"} << qint64(-1);
        QTest::newRow("zero") << QStringList{"plix", "0"} << qint64(-1);
        QTest::newRow("too big") << QStringList{"plix", "99999999999"} << qint64(-1);
        QTest::newRow("empty") << QStringList{"plix", ""} << qint64(-1);
    }

    void windowHandleArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(qint64, handle);
        const auto h = zarnel::windowHandleArgument(args);
        // An empty optional is mapped to -1, so one qint64 compare covers both the value and the
        // no-value cases.
        QCOMPARE(h.has_value() ? qint64(*h) : qint64(-1), handle);
    }

    // A non-numeric window argument must not disturb closing: closed is emitted once and no dialog
    // appears.
    void nonNumberArgumentIsIgnoredAtClose()
    {
        PlixFixture fx(PlixFixture::Present, {QStringLiteral("plix"), QStringLiteral("not-a-window")});
        QVERIFY(fx.start());
        fx.w->close();
        QCOMPARE(fx.closedSignals, 1);
        QVERIFY(fx.dialogs.calls().isEmpty());
    }
};

// Runs every StartupTests slot with the given arguments and returns QTest's result, which is
// nonzero if any slot failed.
int runStartupTests(int argc, char** argv)
{
    StartupTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
