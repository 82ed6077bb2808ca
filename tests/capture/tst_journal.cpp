// The journal of taken messages: plix stopped at any point of a test and
// started again (a fresh handler, poll and journal on the same store and
// block) goes on with the test as if nothing happened.
#include "CaptureJournal.h"
#include "CaptureTestNames.h"
#include "FakeCaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "ServiceBlock.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "TestRecorder.h"
#include "data/Store.h"
#include "tmap.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace zarnel;
using zarnel::test::FakeCaptureUi;

namespace {

// One run of plix's capture path; destroying it is plix dying: nothing of
// it is finished or cleaned up but what was already in the store.
struct CapturePath {
    explicit CapturePath(const QString& folder, const CaptureNames& names)
        : tables(folder, false), journal(tables.store()), block(names)
    {
        state.resetTestBuffer();
        block.Create(true);
        poll.setJournal(&journal);
    }
    EvaluationTables tables;
    CaptureJournal journal;
    CaptureState state;
    FakeCaptureUi ui{state};
    MessageHandler handler{state, ui};
    tmap block;
    IdlePoll poll{block, handler, ui};
};

std::vector<QByteArray> oneTest(int number)
{
    const TestHeader h{number, 3, 12, 3, 24, 1, 2, 7};
    const std::vector<RecordSpec> first{{0, 0, 170}, {1, 10, 2000}, {2, 10, 1000}};
    const std::vector<RecordSpec> second{{3, 10, 2000}, {4, 10, 1000}};
    return {encodeControlMessage(NewTestMessage), encodeDataMessage(h, first), encodeDataMessage(h, second),
            encodeControlMessage(EndOfTestMessage)};
}

void send(ServiceBlock& service, const std::vector<QByteArray>& messages)
{
    for (const QByteArray& m : messages)
        QVERIFY(service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size())));
}

QByteArray sha(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int count(Store& s, const QString& sql)
{
    QSqlQuery q(s.db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

void journalAgain(CaptureJournal& j, const QByteArray& m)
{
    j.append(1, {reinterpret_cast<const uchar*>(m.constData()), std::size_t(m.size())});
}

// Steps until nothing waits.
void drain(CapturePath& p)
{
    while (p.poll.step(true)) {
    }
}

} // namespace

class JournalTests : public QObject {
    Q_OBJECT

    CaptureNames names;
    std::unique_ptr<zarnel::test::TestHome> home;
    std::unique_ptr<ServiceBlock> service;

private slots:
    void init()
    {
        names = zarnel::test::privateNames();
        home = std::make_unique<zarnel::test::TestHome>();
        service = std::make_unique<ServiceBlock>(names);
        QVERIFY(service->open());
    }
    void cleanup()
    {
        service.reset();
        home.reset();
    }

    void testSurvivesARestartAtEveryMessage_data()
    {
        QTest::addColumn<int>("takenBeforeCrash");
        QTest::addColumn<bool>("crashBeforeTakeOut");
        for (int k = 0; k <= 4; ++k)
            QTest::addRow("%d messages taken", k) << k << false;
        // Journalled, then plix died before the message left the ring.
        QTest::newRow("first data journalled, still in the ring") << 1 << true;
        QTest::newRow("second data journalled, still in the ring") << 2 << true;
    }

    void testSurvivesARestartAtEveryMessage()
    {
        QFETCH(int, takenBeforeCrash);
        QFETCH(bool, crashBeforeTakeOut);
        send(*service, oneTest(7));
        std::vector<zarnel::test::RecordedTest> recorded;
        {
            CapturePath first(home->path(), names);
            for (int k = 0; k < takenBeforeCrash; ++k)
                QVERIFY(first.poll.step(true));
            if (crashBeforeTakeOut) {
                // The next message is journalled; then the crash.
                CaptureHeader* h = first.block.Header();
                MessageCopy c;
                copyMessage(first.block.Slot(loadField(h->ReadIndex)), c);
                first.journal.append(loadField(h->ReadIndex), c.message());
            }
            recorded = first.ui.recorded;
        }
        CapturePath second(home->path(), names);
        second.poll.resume();
        drain(second);
        for (const auto& r : second.ui.recorded)
            recorded.push_back(r);

        QCOMPARE(int(recorded.size()), 1);
        const zarnel::test::RecordedTest& r = recorded.front();
        QCOMPARE(r.testNumber, 7);
        QCOMPARE(r.lastSensor, 4);
        QCOMPARE(r.entries[0].Time, 170);
        for (int s = 1; s <= 4; ++s) {
            QCOMPARE(int(r.entries[size_t(s)].Metres), 10);
            QCOMPARE(r.entries[size_t(s)].Time, s % 2 ? 2000 : 1000);
        }
        QCOMPARE(service->unread(), 0);
        QVERIFY(second.journal.isEmpty());
    }

    // Test 5 is cut off by a new test before its end: the mark is journalled
    // too, so the replay does not run the two tests together.
    void newTestMarkKeepsTestsApart()
    {
        std::vector<QByteArray> messages = oneTest(5);
        messages.pop_back();
        for (const QByteArray& m : oneTest(6))
            messages.push_back(m);
        send(*service, messages);
        {
            CapturePath first(home->path(), names);
            for (int k = 0; k < 5; ++k) // new, 5, 5, new, first data of 6
                QVERIFY(first.poll.step(true));
        }
        CapturePath second(home->path(), names);
        second.poll.resume();
        drain(second);
        QCOMPARE(int(second.ui.recorded.size()), 1);
        QCOMPARE(second.ui.recorded.front().testNumber, 6);
        QCOMPARE(second.ui.recorded.front().lastSensor, 4);
    }

    // After a capture stop cuts a test off, the rest of it that the service
    // still sends is set aside, never taken as a test of its own.
    void restOfACutTestIsSetAside()
    {
        std::vector<QByteArray> t = oneTest(8);
        CapturePath p(home->path(), names);
        send(*service, {t[0], t[1]});
        drain(p);
        QVERIFY(p.state.TestPending);
        p.state.TestPending = false; // the stop took the test (stored or declined)
        p.state.test.TestNumber = 0;
        p.state.SetAside = true;
        send(*service, {t[2], t[3]});
        send(*service, oneTest(9));
        drain(p);
        QCOMPARE(p.state.SetAsideCount, 1);
        QCOMPARE(int(p.ui.recorded.size()), 1);
        QCOMPARE(p.ui.recorded.front().testNumber, 9);
        QVERIFY(p.journal.isEmpty());
    }

    // The store and the journal commit apart. A crash after a test was
    // stored and before its journal rows were cleared leaves the rows; the
    // next start recognises the stored test (whole, or saved at a close as
    // test + 100000) and drops them: no question, nothing stored twice, and
    // the rest of a test saved at a close is set aside.
    void testStoredBeforeItsRowsWereClearedIsDropped_data()
    {
        QTest::addColumn<bool>("savedAtClose");
        QTest::newRow("stored whole") << false;
        QTest::newRow("saved at a close") << true;
    }

    void testStoredBeforeItsRowsWereClearedIsDropped()
    {
        QFETCH(bool, savedAtClose);
        const std::vector<QByteArray> t = oneTest(7);
        {
            CapturePath first(home->path(), names);
            RecordingFlags flags;
            TestRecorder recorder(first.tables, first.state, flags);
            recorder.journal = &first.journal;
            first.ui.onRecord = [&] { recorder.recordTest(); };
            send(*service, savedAtClose ? std::vector<QByteArray>{t[0], t[1]} : t);
            drain(first);
            if (savedAtClose) {
                first.state.test.TestNumber += 100000; // as the close does
                QVERIFY(recorder.recordTest());
            }
            QVERIFY(first.journal.isEmpty());
            // The crash: the rows come back as they were before the clear,
            // and the end of test (or the rest) still waits in the ring.
            journalAgain(first.journal, t[1]);
            if (!savedAtClose) {
                journalAgain(first.journal, t[2]);
                send(*service, {t[3]});
            } else {
                send(*service, {t[2], t[3]});
            }
        }
        send(*service, oneTest(8));
        ScriptedDialogs dialogs;
        CapturePath second(home->path(), names);
        RecordingFlags flags;
        TestRecorder recorder(second.tables, second.state, flags);
        second.poll.setStoredCheck([&](const TestBuffer& b) { return recorder.storedAs(b); });
        second.poll.resume();
        drain(second);
        QVERIFY(dialogs.calls().isEmpty());
        QCOMPARE(int(second.ui.recorded.size()), 1);
        QCOMPARE(second.ui.recorded.front().testNumber, 8);
        QVERIFY(second.journal.isEmpty());
        const int number = savedAtClose ? 100007 : 7;
        QCOMPARE(count(second.tables.store(), QStringLiteral("SELECT COUNT(*) FROM saval WHERE Avaliacao=%1").arg(number)),
                 savedAtClose ? 3 : 5);
        QCOMPARE(count(second.tables.store(), QStringLiteral("SELECT COUNT(*) FROM maval")), 1);
    }

    // The journal is a file of its own beside the store: opening the store
    // with its journal and reading it leaves the store's bytes as they were.
    // Rows an earlier version kept in the store move to the file.
    void journalLivesBesideTheStore()
    {
        const QString store = QDir(home->path()).filePath(QStringLiteral("zarnel.db"));
        { EvaluationTables create(home->path(), false); }
        const QByteArray before = sha(store);
        {
            EvaluationTables tables(home->path(), false);
            CaptureJournal journal(tables.store());
            for (tables.maval().first(); !tables.maval().eof(); tables.maval().next()) {
            }
            QVERIFY(journal.isEmpty());
            QCOMPARE(journal.fileName(), QDir(home->path()).filePath(QStringLiteral("capturajornal.db")));
        }
        QCOMPARE(sha(store), before);
        QVERIFY(QFile::exists(QDir(home->path()).filePath(QStringLiteral("capturajornal.db"))));

        {
            EvaluationTables tables(home->path(), false);
            QSqlQuery q(tables.store().db());
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE capturajornal (Sequencia INTEGER NOT NULL PRIMARY KEY, "
                                          "Posicao INTEGER NOT NULL, Mensagem BLOB NOT NULL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO capturajornal VALUES (1, 4, x'01000000000000')")));
        }
        EvaluationTables tables(home->path(), false);
        CaptureJournal journal(tables.store());
        const std::vector<CaptureJournal::Entry> rows = journal.entries();
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows.front().slot, 4);
        QVERIFY(!tables.store().db().tables().contains(QStringLiteral("capturajornal")));
    }

    // The journal's errors are Portuguese, never the driver's English text:
    // a folder where its file should be, and a disk that fills up.
    void journalErrorsArePortuguese_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder in its place") << false << QStringLiteral("não foi possível abrir");
        QTest::newRow("disk full") << true << QStringLiteral("disco");
    }

    void journalErrorsArePortuguese()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, why);
        const QString file = QDir(home->path()).filePath(QStringLiteral("capturajornal.db"));
        if (!fullDisk)
            QVERIFY(QDir().mkpath(file));
        QString text;
        {
            struct rlimit old {};
            ::getrlimit(RLIMIT_FSIZE, &old);
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (fullDisk) {
                struct rlimit small = old;
                small.rlim_cur = 6000; // the file and its log cannot grow past it
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            try {
                CaptureJournal journal(file);
                const QByteArray big(1500, 'x');
                for (int i = 0; i < 20; ++i)
                    journalAgain(journal, big);
            } catch (const StoreError& e) {
                text = e.userText();
            }
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
        qInfo("%s", qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("diário de captura")), qPrintable(text));
        text.remove(file);
        QVERIFY2(text.contains(why, Qt::CaseInsensitive), qPrintable(text));
        for (const char* english : {"database", "disk", "full", "Unable", "fetch", "row", "file", "out of memory"})
            QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(text));
    }
};

int runJournalTests(int argc, char** argv)
{
    JournalTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_journal.moc"
