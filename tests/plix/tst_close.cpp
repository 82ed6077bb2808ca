// Closing plix: the pending test, the release of block and tables, the
// backup; and the companion programs, refused during a capture.
#include "Backup.h"
#include "CaptureJournal.h"
#include "PlixFixture.h"
#include "common/Settings.h"
#include "data/EvaluationTables.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>
#include "MessageEncoder.h"
#include "ServiceBlock.h"

using namespace zarnel;
using namespace zarnel::test;

namespace {

// A companion stand-in: records its working directory, then takes a while.
void writeCompanion(const QString& folder, const QString& name, const QString& marker)
{
    QFile f(QDir(folder).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\npwd > '%1'\nsleep 0.3\n").arg(marker).toUtf8());
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

// Opens the store file at the given path and returns the row count of the given table, or -1 when
// the query fails or yields no row.
int rowsIn(const QString& file, const QString& table)
{
    Store s(file, {});
    QSqlQuery q(s.db());
    const int n = q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next() ? q.value(0).toInt() : -1;
    // The query's result set is ended explicitly before the count is returned.
    q.finish();
    return n;
}

} // namespace

// Each slot drives plix through a PlixFixture, which records every dialog with its scripted
// answer, counts closedSignals and lists the stored evaluation numbers. Each _data slot feeds rows
// to the slot of the same name.
class CloseTests : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the answer given to the save question with the evaluation numbers expected
    // afterwards. Yes keeps the half-taken test 7 as 100007, and No keeps nothing.
    void closeWithPendingTest_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("yes") << int(Yes) << QList<int>{100007};
        QTest::newRow("no") << int(No) << QList<int>{};
    }

    void closeWithPendingTest()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, stored);
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        // The last argument is false here, unlike tests elsewhere that end up stored, so after the
        // drain test 7 is still open and close has something to ask about.
        fx.sendTest(7, splits(150, {{10, 2000}, {10, 1000}}), false);
        QVERIFY(fx.drain());
        // Dialogs from start and capture are dropped so that only those of the close are checked.
        // The answer is scripted before the close because the box is modal.
        fx.dialogs.clear();
        fx.dialogs.answerButton(MsgButton(answer));

        fx.w->close();

        QCOMPARE(fx.dialogs.texts(), QStringList{"Deseja salvar este teste?"});
        QCOMPARE(fx.dialogs.calls().first().icon, MsgIcon::Question);
        QCOMPARE(fx.closedSignals, 1);
        QVERIFY(!fx.w->captureBlock());
        QVERIFY(!fx.w->pollRunning());
        // All five tables the window holds must be inactive once the close has run.
        for (Table* t : {&fx.w->tables().maval(), &fx.w->tables().saval(), &fx.w->tables().avaliados(),
                         &fx.w->tables().grupos(), &fx.w->tables().protocolos()})
            QVERIFY(!t->active());
        QVERIFY(!fx.w->captureState().Busy);
        // stored comes from the data row: {100007} after Yes and an empty list after No.
        QCOMPARE(fx.evaluations(), stored);
        // The block stays with the service, untouched by plix's end.
        QVERIFY(fx.service->header());
    }

    // The same journalling check runs two ways: with the pending test restored from the journal at
    // start, and with it received live during a capture.
    void closeOnSignalKeepsThePendingTestJournalled_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("resumed at start") << false;
        QTest::newRow("during a capture") << true;
    }

    void closeOnSignalKeepsThePendingTestJournalled()
    {
        QFETCH(bool, capture);
        PlixFixture fx;
        TestHeader h;
        h.testNumber = 81;
        h.protocol = 3;
        h.day = 15;
        h.month = 3;
        h.year = 24;
        h.group = 1;
        h.intervalsPerRun = 2;
        h.athlete = 7;
        // The data message for test 81 is either put in the journal before start or sent live; the
        // last check compares the journal's bytes against it.
        const QByteArray first = encodeDataMessage(h, splits(175, {{10, 2000}, {10, 1000}}));
        // Without a capture, the message goes straight into the store's capture journal under
        // entry 5 before plix starts, so plix must find the test pending on start.
        if (!capture) {
            EvaluationTables db(fx.home.path());
            CaptureJournal(db.store()).append(5, {reinterpret_cast<const uchar*>(first.constData()), std::size_t(first.size())});
        }
        QVERIFY(fx.start());
        if (capture) {
            fx.startCapture();
            // Control message 1 is sent, then the data, and no closing control message 2, so the
            // test stays pending.
            fx.send(encodeControlMessage(1));
            fx.send(first);
            QVERIFY(fx.drain());
        }
        // This is the precondition in both rows: a test is pending, whether it was restored or
        // received.
        QVERIFY(fx.w->captureState().TestPending);
        fx.dialogs.clear();

        // closeOnSignal returns true and closes without any dialog, unlike close() in the tests
        // above.
        QVERIFY(fx.w->closeOnSignal());

        // Nobody asked, nothing stored half, the test waits for the next start.
        QVERIFY(fx.dialogs.calls().isEmpty());
        QCOMPARE(fx.closedSignals, 1);
        QVERIFY(!fx.w->captureBlock());
        QCOMPARE(fx.evaluations(), QList<int>{});
        // A fresh EvaluationTables on the same home reads the journal left after plix ended.
        EvaluationTables db(fx.home.path());
        const std::vector<CaptureJournal::Entry> kept = CaptureJournal(db.store()).entries();
        QCOMPARE(int(kept.size()), 1);
        // The journalled bytes equal the message exactly, so the next start sees the same test 81
        // again.
        QCOMPARE(kept.front().bytes, first);
    }

    // Closed in the middle of test 9003: the part taken is stored as 109003
    // (or dropped), and the rest the service still sends never becomes an
    // evaluation of its own at the next start; the next test is stored.
    void restOfATestClosedHalfWayIsSetAside_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("saved") << int(Yes) << QList<int>{9004, 109003};
        QTest::newRow("dropped") << int(No) << QList<int>{9004};
    }

    void restOfATestClosedHalfWayIsSetAside()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, stored);
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        // Test 9003 is sent unfinished, like test 7 above, so the close below asks about it.
        fx.sendTest(9003, splits(150, {{10, 2000}, {10, 1000}}), false);
        QVERIFY(fx.drain());
        fx.dialogs.clear();
        // The scripted answer decides whether the part already taken is stored as 109003 or
        // dropped.
        fx.dialogs.answerButton(MsgButton(answer));
        fx.w->close();
        QCOMPARE(fx.dialogs.texts(), QStringList{"Deseja salvar este teste?"});

        // The service goes on with the rest of 9003, then test 9004.
        TestHeader h;
        h.testNumber = 9003;
        h.protocol = 3;
        h.day = 15;
        h.month = 3;
        h.year = 24;
        h.group = 1;
        h.intervalsPerRun = 2;
        h.athlete = 7;
        // These are two more records of test 9003, arriving after plix has already closed.
        const std::vector<RecordSpec> rest{{3, 10, 2000}, {4, 10, 1000}};
        fx.send(encodeDataMessage(h, rest));
        // Control 2 ends 9003 in the block, and then 9004 follows as a complete test.
        fx.send(encodeControlMessage(2));
        fx.sendTest(9004, splits(160, {{10, 2100}, {10, 1100}}), true);

        // Destroying the window makes the next start a fresh plix over the same home and the same
        // block.
        fx.w.reset();
        fx.dialogs.clear();
        QVERIFY(fx.start());
        fx.startCapture();
        QVERIFY(fx.drain());
        // "saved" expects {9004, 109003} in that order, and "dropped" expects {9004} alone.
        QCOMPARE(fx.evaluations(), stored);
        // No overwrite question may appear at any point, so the rest of 9003 must not be taken as
        // a new evaluation.
        QVERIFY(!fx.dialogs.texts().join(u'|').contains(QStringLiteral("já existe")));
    }

    // A dead service left 20 whole tests unread; plix starts taking them and
    // is closed at once: what is not stored stays in the block, the user is
    // told so, and the next start stores the rest. Every test once.
    void leftoverTestsStayInTheBlockAtClose()
    {
        // The fixture starts Absent, and the forked child writes the block, so the data comes from
        // another process that then ends.
        PlixFixture fx(PlixFixture::Absent);
        const pid_t child = ::fork();
        if (child == 0) {
            // The service: writes its tests and dies without removing the block.
            ServiceBlock service(captureNames(fx.suffix));
            if (!service.open())
                ::_exit(1);
            // Tests 501 to 520 are each written as control 1, data, control 2. These three
            // messages per test are what the count check below relies on.
            for (int n = 1; n <= 20; ++n) {
                TestHeader h;
                h.testNumber = 500 + n;
                h.protocol = 3;
                h.day = 15;
                h.month = 3;
                h.year = 24;
                h.group = 1;
                h.intervalsPerRun = 2;
                h.athlete = 7;
                const std::vector<QByteArray> messages{
                    encodeControlMessage(1), encodeDataMessage(h, splits(150, {{10, 2000 + n}, {10, 1000}})),
                    encodeControlMessage(2)};
                for (const QByteArray& m : messages)
                    service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
            }
            ::_exit(0);
        }
        int status = 0;
        // The parent waits for the child and requires exit status 0, so all 20 tests are in the
        // block before plix starts.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        QVERIFY(fx.start());
        // At start, plix announces that the complete tests it found will be stored now.
        QVERIFY(fx.dialogs.texts().join(u'|').contains(QStringLiteral("Os testes completos serão gravados agora")));
        // A single pass of the event loop lets plix take some messages but not all, so the close
        // lands part-way through.
        QCoreApplication::processEvents(); // a few messages taken, not all
        fx.dialogs.clear();
        // The box stays open a moment, its own loop running, as a real one
        // does while the user reads it.
        fx.dialogs.fallback = [](const DialogCall&) -> QVariant {
            QEventLoop reading;
            QTimer::singleShot(300, &reading, &QEventLoop::quit);
            reading.exec();
            return int(Ok);
        };
        fx.w->close();
        // The fallback is reset so that later dialogs do not wait 300 ms each.
        fx.dialogs.fallback = nullptr;
        const QStringList told = fx.dialogs.texts();
        // Exactly one dialog is expected, saying the remaining tests will be stored at the next
        // start.
        QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("serão gravadas quando o programa for iniciado novamente")),
                 qPrintable(told.join(u'|')));
        // The block's memory file still exists after the close, since unread tests remain in it.
        QVERIFY(QFile::exists(QString::fromLatin1(captureNames(fx.suffix).memoryFile())));
        const int storedAtClose = int(fx.evaluations().size());
        QVERIFY(storedAtClose < 20);
        // The box counts what is left: three messages a test, fewer of one
        // whose first messages were taken.
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("Ainda há (\\d+) mensagens .* \\((\\d+) testes completos\\)")).match(told.first());
        QVERIFY(said.hasMatch());
        // For example, with 6 stored, left is 14, so the messages must lie in (39, 42]. That is 42
        // when test 507 was untouched, and fewer when its first messages were already taken.
        const int left = 20 - storedAtClose;
        QCOMPARE(said.captured(2).toInt(), left);
        QVERIFY2(said.captured(1).toInt() <= 3 * left && said.captured(1).toInt() > 3 * (left - 1), qPrintable(told.first()));

        fx.w.reset();
        fx.dialogs.clear();
        QVERIFY(fx.start());
        // Up to 30 s are allowed for the second run to store all 20 tests.
        QTRY_COMPARE_WITH_TIMEOUT(int(fx.evaluations().size()), 20, 30000);
        QList<int> all;
        for (int n = 1; n <= 20; ++n)
            all << 500 + n;
        // The numbers must be exactly 501 to 520 in order, so no test is lost or stored twice.
        QCOMPARE(fx.evaluations(), all);
        fx.w->close();
        // Nothing unread any more: the block goes with the close.
        QVERIFY(!QFile::exists(QString::fromLatin1(captureNames(fx.suffix).memoryFile())));
    }

    void closeWithoutPendingTestAsksNothing()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        // This closes through SairClick. QTRY polls for the signal in case it arrives only after
        // the event loop runs.
        fx.w->SairClick();
        QTRY_COMPARE(fx.closedSignals, 1);
        QVERIFY(fx.dialogs.calls().isEmpty());
        fx.w->close(); // a second close releases nothing twice
        QCOMPARE(fx.closedSignals, 1);
    }

    // The rows cover a capture that is active with no test pending, and a pending test without an
    // active capture.
    void companionIsRefusedDuringCapture_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("pending");
        QTest::newRow("capture active") << true << false;
        QTest::newRow("test pending") << false << true;
    }

    void companionIsRefusedDuringCapture()
    {
        QFETCH(bool, capture);
        QFETCH(bool, pending);
        PlixFixture fx;
        QTemporaryDir bin;
        const QString marker = fx.home.file(QStringLiteral("started.txt"));
        // The companion is named "print", the one ToolButton9Click would launch. If it ran at all,
        // it would write the marker.
        writeCompanion(bin.path(), QStringLiteral("print"), marker);
        QVERIFY(fx.start());
        fx.w->setCompanionFolder(bin.path());
        if (capture)
            fx.startCapture();
        // TestPending is set directly, so the refusal is driven by this flag alone in the second
        // row.
        fx.w->captureState().TestPending = pending;
        fx.dialogs.clear();

        fx.w->ToolButton9Click();

        QCOMPARE(fx.dialogs.texts(), QStringList{"Não é possível com a captura ativa!"});
        QCOMPARE(fx.dialogs.calls().first().icon, MsgIcon::Critical);
        // The spin gives a launched script time to write its marker; no marker must appear.
        PlixFixture::spin(100);
        QVERIFY(!QFile::exists(marker));
    }

    void companionRunsInTheProgramFolderAndIsAwaited()
    {
        PlixFixture fx;
        QTemporaryDir bin;
        const QString marker = fx.home.file(QStringLiteral("started.txt"));
        // The name "plixaval" is the one PlanilhaporAvaliado1Click launches.
        writeCompanion(bin.path(), QStringLiteral("plixaval"), marker);
        QVERIFY(fx.start());
        fx.w->setCompanionFolder(bin.path());
        QDir::setCurrent(QDir::tempPath()); // plix must not rely on the current folder
        bool disabledMeanwhile = false;
        QTimer probe;
        // Every 20 ms while the companion runs, this records whether the window is disabled and
        // tries to close it.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            disabledMeanwhile |= !fx.w->isEnabled();
            fx.w->close(); // refused until the companion has ended
        });
        probe.start(20);

        // The call returns only after the companion has ended, as the marker check below shows.
        fx.w->PlanilhaporAvaliado1Click();

        QVERIFY(QFile::exists(marker)); // it ran and ended before the call returned
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The marker holds the companion's working directory. Comparing canonical paths shows it
        // ran in plix's home, whatever the current folder was set to above.
        QCOMPARE(QDir(QString::fromLocal8Bit(f.readAll().trimmed())).canonicalPath(),
                 QDir(fx.home.path()).canonicalPath());
        QVERIFY(disabledMeanwhile);
        QVERIFY(fx.w->isEnabled());
        // The probe's close attempts were refused, so no closed signal was emitted.
        QCOMPARE(fx.closedSignals, 0);
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    // The companion folder is an empty temporary dir, so neither button finds a program. Both must
    // do nothing, show no dialog and leave the window enabled.
    void missingCompanionDoesNothing()
    {
        PlixFixture fx;
        QTemporaryDir bin;
        QVERIFY(fx.start());
        fx.w->setCompanionFolder(bin.path());
        fx.w->ToolButton9Click();
        fx.w->PlanilhaporAvaliado1Click();
        QVERIFY(fx.dialogs.calls().isEmpty());
        QVERIFY(fx.w->isEnabled());
    }

    void laboratoryName_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new name") << QVariant(QStringLiteral("LAB NOVO")) << "LAB NOVO";
        QTest::newRow("empty") << QVariant(QString(QStringLiteral(""))) << "";
        // An invalid QVariant scripts a cancel, and the name set just below must stay unchanged.
        QTest::newRow("cancelled") << QVariant() << "LAB VELHO";
    }

    void laboratoryName()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, stored);
        PlixFixture fx;
        QVERIFY(fx.start());
        // The setting is written after start so that the dialog's default comes from this value.
        Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB VELHO"));
        answer.isValid() ? fx.dialogs.answerText(answer.toString()) : fx.dialogs.answerCancel();
        fx.w->Laboratrio1Click();
        QCOMPARE(fx.dialogs.calls().size(), 1);
        QCOMPARE(fx.dialogs.calls().first().caption, QStringLiteral("Confirmação de Parâmetros"));
        QCOMPARE(fx.dialogs.calls().first().text, QStringLiteral("Nome do Laboratório:"));
        // The prompt is prefilled with the current setting, here the one written above.
        QCOMPARE(fx.dialogs.calls().first().defaultText, QStringLiteral("LAB VELHO"));
        QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), stored);
    }

    // earlierCopy puts a store in the destination first. overwrite is the answer to the replace
    // question, and rowsInCopy is the number of maval rows expected in the copy.
    void backupCopiesTheStoreAtClose_data()
    {
        QTest::addColumn<bool>("earlierCopy");
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<int>("rowsInCopy");
        QTest::newRow("fresh folder") << false << 0 << 1;
        QTest::newRow("replace the earlier copy") << true << int(Yes) << 1;
        QTest::newRow("keep the earlier copy") << true << int(No) << 0;
    }

    void backupCopiesTheStoreAtClose()
    {
        QFETCH(bool, earlierCopy);
        QFETCH(int, overwrite);
        QFETCH(int, rowsInCopy);
        PlixFixture fx;
        QTemporaryDir dest;
        // The copy keeps the store's own name, zarnel.db, whatever file name is typed.
        const QString copy = QDir(dest.path()).filePath(QStringLiteral("zarnel.db"));
        if (earlierCopy)
            EvaluationTables earlier(dest.path());
        QVERIFY(fx.start());
        fx.startCapture();
        // Test 3 is sent complete and stored, and Capturar1Click then stops the capture.
        fx.sendTest(3, splits(150, {{10, 2000}}), true);
        QVERIFY(fx.drain());
        fx.w->Capturar1Click();
        fx.dialogs.clear();
        // Any name may be typed; only its folder counts.
        fx.dialogs.answerText(QDir(dest.path()).filePath(QStringLiteral("qualquer.nome")));
        fx.dialogs.answerButton(Ok); // the notice
        if (earlierCopy)
            fx.dialogs.answerButton(MsgButton(overwrite));

        fx.w->Backup1Click();
        // The backup ends plix, and QTRY waits for the closed signal.
        QTRY_COMPARE(fx.closedSignals, 1);

        QCOMPARE(fx.dialogs.calls()[0].kind, DialogCall::SaveFile);
        QCOMPARE(fx.dialogs.calls()[0].caption, QStringLiteral("Selecione o destino do backup"));
        QCOMPARE(fx.dialogs.calls()[0].defaultText, QStringLiteral("backup.dat"));
        QCOMPARE(fx.dialogs.calls()[0].text, QDir::homePath()); // the folder it opens in
        QCOMPARE(fx.dialogs.calls()[1].text,
                 QStringLiteral("O Backup sera realizado e a seguir o programa sera automaticamente encerrado."));
        // The dialogs are the save dialog and the notice, plus the replace question when an
        // earlier copy exists.
        QCOMPARE(fx.dialogs.calls().size(), earlierCopy ? 3 : 2);
        QVERIFY(fx.w->backupRequested());
        // The folder is recorded with a trailing slash.
        QCOMPARE(fx.w->backupFolder(), dest.path() + QLatin1Char('/'));
        QVERIFY(!QFile::exists(QDir(dest.path()).filePath(QStringLiteral("qualquer.nome"))));
        // After replacing, or in a fresh folder, the copy holds test 3's row. When the earlier
        // copy is kept, it stays empty.
        QCOMPARE(rowsIn(copy, QStringLiteral("maval")), rowsInCopy);
        QCOMPARE(fx.evaluations(), QList<int>{3});
    }

    void cancelledBackupDialogChangesNothing()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        // The save dialog is cancelled, so neither the notice nor the close may follow.
        fx.dialogs.answerCancel();
        fx.w->Backup1Click();
        PlixFixture::spin(50);
        QCOMPARE(fx.dialogs.calls().size(), 1);
        QVERIFY(!fx.w->backupRequested());
        QCOMPARE(fx.closedSignals, 0);
    }

    void backupIntoAFolderThatCannotTakeIt_data()
    {
        QTest::addColumn<int>("where"); // 0 unwritable, 1 missing, 2 the program folder
        QTest::newRow("unwritable") << 0;
        QTest::newRow("missing") << 1;
        QTest::newRow("program folder") << 2;
    }

    void backupIntoAFolderThatCannotTakeIt()
    {
        QFETCH(int, where);
        PlixFixture fx;
        QTemporaryDir locked;
        QString folder;
        // The chosen folder depends on the row: "unwritable", "missing" or the program folder.
        if (where == 0) {
            // Root writes through permissions; sysfs refuses new files to anyone.
            folder = geteuid() == 0 ? QStringLiteral("/sys/kernel") : locked.path();
            if (geteuid() != 0)
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        } else if (where == 1) {
            // This subfolder is never created.
            folder = locked.path() + QStringLiteral("/sumiu");
        } else {
            // This is plix's own home, where zarnel.db lives.
            folder = fx.home.path();
        }
        QVERIFY(fx.start());
        fx.startCapture();
        fx.sendTest(4, splits(150, {{10, 2000}}), true);
        QVERIFY(fx.drain());
        fx.w->Capturar1Click();
        const QString store = fx.home.file(QStringLiteral("zarnel.db"));
        fx.dialogs.clear();
        // The typed file name is backup.dat inside the chosen folder.
        fx.dialogs.answerText(QDir(folder).filePath(QStringLiteral("backup.dat")));

        fx.w->Backup1Click();

        // Refused at once: no notice, no close, nothing requested.
        QCOMPARE(fx.dialogs.calls().size(), 2);
        const DialogCall& err = fx.dialogs.calls().last();
        QCOMPARE(err.icon, MsgIcon::Critical);
        QVERIFY(err.text.startsWith(QStringLiteral("Não foi possível efetuar o backup")));
        // The error names the folder in native separators.
        QVERIFY(err.text.contains(QDir::toNativeSeparators(QDir(folder).absolutePath())));
        QVERIFY(!fx.w->backupRequested());
        PlixFixture::spin(50);
        QCOMPARE(fx.closedSignals, 0);
        QCOMPARE(fx.evaluations(), QList<int>{4});
        // The store keeps test 4's two saval rows unchanged.
        QCOMPARE(rowsIn(store, QStringLiteral("saval")), 2);
        if (where == 0 && geteuid() != 0)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void backupFolderGoneByTheCloseIsReported()
    {
        PlixFixture fx;
        QTemporaryDir parent;
        // The folder exists when it is chosen and is removed after the backup is requested.
        const QString folder = parent.path() + QStringLiteral("/destino");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fx.start());
        fx.dialogs.answerText(QDir(folder).filePath(QStringLiteral("backup.dat")));
        fx.dialogs.answerButton(Ok); // the notice
        fx.w->Backup1Click();
        QVERIFY(fx.w->backupRequested());
        QVERIFY(QDir(folder).removeRecursively()); // gone before the close copies

        QTRY_COMPARE(fx.closedSignals, 1);
        // The third dialog is the error at close, reporting that the folder no longer exists.
        QCOMPARE(fx.dialogs.calls().size(), 3);
        QCOMPARE(fx.dialogs.calls().last().icon, MsgIcon::Critical);
        QVERIFY(fx.dialogs.calls().last().text.contains(QStringLiteral("a pasta não existe.")));
        // The store in home is still present after the backup failed.
        QVERIFY(QFile::exists(fx.home.file(QStringLiteral("zarnel.db"))));
    }

    void backupFolderIsTheFolderOfTheTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        // Only the folder part of the typed path counts, with a trailing slash. A file at the root
        // gives "/".
        QTest::newRow("file") << "/tmp/copias/backup.dat" << "/tmp/copias/";
        QTest::newRow("other name") << "/tmp/copias/x" << "/tmp/copias/";
        QTest::newRow("root") << "/backup.dat" << "/";
    }

    void backupFolderIsTheFolderOfTheTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        // backupFolderOf is checked directly, with no fixture or window.
        QCOMPARE(backupFolderOf(typed), folder);
    }
};

// Runs CloseTests with the given arguments and returns QTest's exit status.
int runCloseTests(int argc, char** argv)
{
    CloseTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_close.moc"
