// The capture block between plix (tmap, the idle poll) and a capture
// service (ServiceBlock), on real POSIX shared memory.
#include "CaptureTestNames.h"
#include "FakeCaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "ServiceBlock.h"
#include "common/Error.h"
#include "common/ScriptedDialogs.h"
#include "tmap.h"
#include <QFile>
#include <QTest>
#include <csignal>
#include <atomic>
#include <thread>
#include <fcntl.h>
#include <memory>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarnel;
using zarnel::test::FakeCaptureUi;

namespace {
// Tests the capture shared-memory block from both sides: tmap as plix's end, ServiceBlock as the
// writing service, and IdlePoll feeding MessageHandler and FakeCaptureUi. BlockTests covers
// creating, attaching to, keeping and removing the block and its named semaphore. It plays other
// processes with fork children, kept in step through pipes and waitpid and often ended by _exit or
// SIGKILL so that no destructor tidies up after them. PollTests rebuilds a service, block and poll
// for every test and checks how the poll takes messages from the ring. Each test works on private
// names that init sets and cleanup unlinks, so no test's leftovers reach the next.
const QString kNoMutex = QStringLiteral("Não foi possível obter acesso ao sincronizador. Programa cancelado.");
// Expected error text when Create(true) meets a block too short to map; kNoMutex above is the text
// Create(false) throws when a service's block already exists.
const QString kNoMapping =
    QStringLiteral("Não foi possível a criação do bloco de memoria compartilhado! Programa cancelado.");

// QFile wants a QString, so the local-8bit path from CaptureNames is converted first.
bool exists(const QByteArray& path) { return QFile::exists(QString::fromLocal8Bit(path)); }

// Opens the named semaphore without creating it (oflag 0) and returns -1 if it does not exist; it
// closes its handle but never unlinks the semaphore.
int semaphoreValue(const CaptureNames& n)
{
    sem_t* s = sem_open(n.mutex.constData(), 0);
    if (s == SEM_FAILED)
        return -1;
    int v = -1;
    sem_getvalue(s, &v);
    sem_close(s);
    return v;
}

// Adapts a QByteArray to ServiceBlock::write's pointer-and-length form and passes its result back.
bool write(ServiceBlock& service, const QByteArray& m)
{
    return service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
}

// A service in a child process: opens the block, writes the messages, and
// lives until told to die, as a killed one does (removing nothing).
class ServiceThatDies {
public:
    // ready_ carries one byte from child to parent, go_ one byte from parent to child; if either
    // pipe fails, pid_ stays -1 and ready() reports false. The child leaves by _exit, so the
    // ServiceBlock destructor never runs and the block stays as a killed service leaves it. Exit
    // code 1 means open or a write failed, 2 a pipe read or write failed.
    ServiceThatDies(const CaptureNames& names, const std::vector<QByteArray>& messages)
    {
        if (pipe(ready_) != 0 || pipe(go_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            ServiceBlock dying(names);
            bool ok = dying.open();
            for (const QByteArray& m : messages)
                ok = ok && write(dying, m);
            char c = ok ? 'y' : 'n';
            if (::write(ready_[1], &c, 1) != 1 || ::read(go_[0], &c, 1) != 1)
                _exit(2);
            _exit(ok ? 0 : 1);
        }
    }
    // A child never told to die would block forever on go_, so it is released and reaped here
    // before every pipe end still held is closed.
    ~ServiceThatDies()
    {
        if (pid_ > 0 && !died_)
            die();
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // It has opened the block and written its messages.
    bool ready()
    {
        // Blocks until the child reports; a 'n' byte or an early EOF both give false.
        char c = 0;
        return pid_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    // Told to die and gone, having exited cleanly.
    bool die()
    {
        // died_ is set before anything else so the destructor never writes to go_ a second time,
        // even when this call fails. The 'x' byte unblocks the child's read; the result is true
        // only for a reaped child with exit status 0.
        died_ = true;
        const char c = 'x';
        int status = -1;
        return ::write(go_[1], &c, 1) == 1 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)
               && WEXITSTATUS(status) == 0;
    }

private:
    // [0] is the read end and [1] the write end of each pipe; -1 marks an end never created, which
    // the destructor skips.
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool died_ = false;
};
} // namespace

class BlockTests : public QObject {
    Q_OBJECT

    CaptureNames names;

private slots:
    // Fresh private names per test keep the forked services and leftover blocks of one test away
    // from the next.
    void init() { names = zarnel::test::privateNames(); }
    void cleanup()
    {
        // Both unlinks run even when the test already removed the names; their errors are ignored.
        shm_unlink(names.memory.constData());
        sem_unlink(names.mutex.constData());
    }

    // A block plix makes itself: Existed and Owned are false and Destroy removes both the memory
    // and the semaphore files.
    void withoutServiceTheBlockIsOurs()
    {
        tmap block(names);
        block.Create(true);
        QVERIFY(!block.Existed());
        QVERIFY(!block.Owned());
        const CaptureHeader* h = block.Header();
        QVERIFY(h);
        // A new ring starts empty with both indices at 1, since slots are numbered from 1.
        QCOMPARE((QList<int>{h->Count, h->ReadIndex, h->WriteIndex}), (QList<int>{0, 1, 1}));
        QVERIFY(exists(names.memoryFile()));
        QCOMPARE(QFile(QString::fromLocal8Bit(names.memoryFile())).size(), qint64(kBlockSize));
        // Slot 16384 ends exactly at the block's end, and slots 0 and 16385 lie outside the block
        // and give nullptr.
        QCOMPARE(block.Slot(16384) + kSlotSize, reinterpret_cast<uchar*>(block.Header()) + kBlockSize);
        QCOMPARE(block.Slot(0), nullptr);
        QCOMPARE(block.Slot(16385), nullptr);
        block.Destroy();
        QVERIFY(!exists(names.memoryFile()));
        QVERIFY(!exists(names.mutexFile()));
    }

    // The service sets distinctive values (2, 7, 9) to show that tmap reads the header it finds
    // instead of resetting it.
    void runningServiceIsRecognisedAndKept()
    {
        ServiceBlock service(names);
        QVERIFY(service.open());
        storeField(service.header()->ReadIndex, 7);
        storeField(service.header()->WriteIndex, 9);
        storeField(service.header()->Count, 2);
        {
            tmap block(names);
            block.Create(true);
            QVERIFY(block.Existed());
            const CaptureHeader* h = block.Header();
            QCOMPARE((QList<int>{h->Count, h->ReadIndex, h->WriteIndex}), (QList<int>{2, 7, 9}));
        }
        // plix leaves the service's block alone.
        QVERIFY(exists(names.memoryFile()));
        // The tmap going out of scope removed nothing: the service's two unread messages are still
        // counted.
        QCOMPARE(service.unread(), 2);
    }

    // With false, Create refuses to attach to a block a service holds, throws, and leaves no
    // header mapped.
    void refusingAnExistingBlock()
    {
        ServiceBlock service(names);
        QVERIFY(service.open());
        tmap block(names);
        try {
            block.Create(false);
            QFAIL("Create(false) accepted a running service's block");
        } catch (const CaptureBlockError& e) {
            QCOMPARE(e.message(), kNoMutex);
        }
        QVERIFY(!block.Header());
        QVERIFY(exists(names.memoryFile()));
    }

    // The child's ServiceBlock is never destroyed because of _exit, so its names and the one
    // written message outlive it.
    void blockOfADeadServiceCountsAsAbsent()
    {
        // A service that dies leaves its names behind, with a message inside.
        const pid_t child = fork();
        if (child == 0) {
            ServiceBlock dying(names);
            if (!dying.open() || !write(dying, encodeControlMessage(1)))
                _exit(1);
            _exit(0);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(exists(names.memoryFile()));

        // Its unread message stays in the ring to be taken.
        tmap block(names);
        block.Create(true);
        // The creator is dead, so the block counts as not pre-existing even though its file is
        // there.
        QVERIFY(!block.Existed());
        QCOMPARE(block.Leftover(), 1);
        const CaptureHeader* h = block.Header();
        // One message sits in slot 1, so WriteIndex has moved to 2 and ReadIndex still points at
        // it.
        QCOMPARE((QList<int>{h->Count, h->ReadIndex, h->WriteIndex}), (QList<int>{1, 1, 2}));
        // The first byte of the slot is the value given to encodeControlMessage, here 1.
        QCOMPARE(int(block.Slot(1)[0]), 1);
        // Untaken, it stays in the block for the next start.
        block.Destroy();
        // Destroy leaves a block with unread messages in place, and a second start finds the same
        // one message.
        QVERIFY(block.keptForUnread());
        QVERIFY(exists(names.memoryFile()));
        tmap again(names);
        again.Create(true);
        QCOMPARE(again.Leftover(), 1);
    }

    // A block whose creator was killed (plix without a service, or a service
    // with nothing unread) is removed by the next start when no process
    // holds it: the start finds a new block (another inode), and its close
    // leaves nothing in /dev/shm. A block another live plix holds, or one
    // with unread messages, stays.
    void staleBlockIsRemovedAtTheNextStart_data()
    {
        // creator picks what the child does before it is killed; removed is whether the next start
        // replaces the block.
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("removed");
        QTest::newRow("plix killed") << QStringLiteral("plix killed") << true;
        QTest::newRow("service killed, nothing unread") << QStringLiteral("service killed") << true;
        QTest::newRow("plix still running") << QStringLiteral("plix running") << false;
        QTest::newRow("service killed, a message unread") << QStringLiteral("service killed unread") << false;
    }

    void staleBlockIsRemovedAtTheNextStart()
    {
        QFETCH(QString, creator);
        QFETCH(bool, removed);
        // The child writes one byte once it holds the block, so the parent never stats a file not
        // yet created.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            ::close(ready[0]);
            // Each holds the block as its program does until it is killed.
            ServiceBlock service(names);
            tmap plix(names);
            // Plix cases create the block through tmap; service cases open it and, for the unread
            // case, leave one message in it.
            if (creator.startsWith(QLatin1String("plix")))
                plix.Create(true);
            else if (!service.open() || (creator.endsWith(QLatin1String("unread")) && !write(service, encodeControlMessage(1))))
                _exit(1);
            const char c = 'r';
            if (::write(ready[1], &c, 1) != 1)
                _exit(1);
            // The child only ever ends by SIGKILL, so none of its destructors run.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        struct stat before {};
        QCOMPARE(::stat(names.memoryFile().constData(), &before), 0);
        // Only a running plix is left alive while the next start happens.
        const bool killFirst = creator != QLatin1String("plix running");
        if (killFirst) {
            ::kill(child, SIGKILL);
            QCOMPARE(waitpid(child, nullptr, 0), child);
        }

        {
            tmap block(names);
            block.Create(true);
            QVERIFY(!block.Existed());
            struct stat after {};
            QCOMPARE(::stat(names.memoryFile().constData(), &after), 0);
            // A block removed and made anew has another inode, so a changed inode is exactly the
            // removed case.
            QCOMPARE(after.st_ino != before.st_ino, removed);
        }
        // The test's own tmap is gone by now; a live plix still holding the block keeps the file
        // until the child is killed.
        if (!killFirst) {
            // The other plix's block is still there.
            QVERIFY(exists(names.memoryFile()));
            ::kill(child, SIGKILL);
            QCOMPARE(waitpid(child, nullptr, 0), child);
        } else {
            // For killed creators the file outlives the test's close only when the block was kept
            // for an unread message.
            QCOMPARE(exists(names.memoryFile()), !removed);
        }
    }

    // The tests a dead service left unread are taken without a capture
    // period; the test it left half-sent is named and not stored half.
    void leftoverOfADeadServiceIsTaken()
    {
        // Tests 61 and 62 are sent whole (new test, data, end of test) and 63 without its end: 3 +
        // 3 + 2 = 8 messages, two of them ends.
        const pid_t child = fork();
        if (child == 0) {
            ServiceBlock dying(names);
            if (!dying.open())
                _exit(1);
            for (int n : {61, 62, 63}) {
                const TestHeader h{n, 3, 1, 3, 24, 1, 1, 7};
                const std::vector<RecordSpec> r{{0, 0, 150}, {1, 10, 1500}, {2, 10, 1400}};
                write(dying, encodeControlMessage(NewTestMessage));
                write(dying, encodeDataMessage(h, r));
                if (n != 63)
                    write(dying, encodeControlMessage(EndOfTestMessage));
            }
            _exit(0);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        tmap block(names);
        block.Create(true);
        QVERIFY(!block.Existed());
        QCOMPARE(block.Leftover(), 8);
        // endsWaiting counts the two end-of-test messages among the eight left over.
        QCOMPARE(endsWaiting(block), 2);
        CaptureState state;
        FakeCaptureUi ui(state);
        MessageHandler handler(state, ui);
        IdlePoll poll(block, handler, ui);
        // Leftovers are taken after takeLeftover even though every step passes false, i.e. no
        // capture period; 20 steps are more than the eight messages need.
        poll.takeLeftover();
        for (int i = 0; i < 20; ++i)
            poll.step(false);
        QCOMPARE(int(ui.recorded.size()), 2);
        QCOMPARE(ui.recorded[0].testNumber, 61);
        QCOMPARE(ui.recorded[1].testNumber, 62);
        QCOMPARE(ui.recorded[1].lastSensor, 2);
        // Test 63 never got its end, so it is reported by number and not recorded.
        QCOMPARE(ui.errors, QStringList{QStringLiteral("O serviço de captura parou durante o teste 63: o teste "
                                                       "ficou incompleto e não foi gravado.")});
        QVERIFY(!state.TestPending);
        QVERIFY(ui.status.endsWith(QStringLiteral("0 - O serviço de captura não está em execução")));
        // Once the leftovers are drained, step(false) takes nothing more.
        QVERIFY(!poll.step(false)); // taken, and nothing more without a capture period
    }

    // A service restarted while its predecessor's messages wait goes on
    // after them: plix, still attached, takes them all in order.
    void restartedServiceKeepsUnreadMessages()
    {
        // The first service writes three messages and dies when told, after
        // plix has attached and taken one.
        ServiceThatDies first(names, {encodeControlMessage(7), encodeControlMessage(8), encodeControlMessage(9)});
        // The first service has written 7, 8 and 9 into slots 1 to 3, so WriteIndex is 4.
        QVERIFY(first.ready());
        tmap block(names);
        block.Create(true);
        QVERIFY(block.Existed());
        CaptureState state;
        FakeCaptureUi ui(state);
        MessageHandler handler(state, ui);
        IdlePoll poll(block, handler, ui);
        // Taking 7 moves ReadIndex to 2 and leaves Count at 2 before the first service dies.
        QVERIFY(poll.step(true)); // 7 taken, 8 and 9 wait
        QVERIFY(first.die());

        // The next one keeps them, writes one more and dies in its turn.
        const pid_t second = fork();
        if (second == 0) {
            ServiceBlock next(names);
            // The second service must find both waiting messages kept, then adds 10 in slot 4.
            if (!next.open() || next.keptUnread() != 2 || !write(next, encodeControlMessage(10)))
                _exit(1);
            _exit(0);
        }
        int status = -1;
        QCOMPARE(waitpid(second, &status, 0), second);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const CaptureHeader* h = block.Header();
        // Trace: two kept plus one new gives Count 3; ReadIndex is still 2 and WriteIndex has
        // passed slot 4 to 5.
        QCOMPARE((QList<int>{h->Count, h->ReadIndex, h->WriteIndex}), (QList<int>{3, 2, 5}));
        QList<int> taken;
        while (poll.step(true))
            taken << int(poll.copy().bytes[0]);
        QCOMPARE(taken, (QList<int>{8, 9, 10}));

        // A header that cannot be trusted is not kept.
        storeField(block.Header()->Count, kSlotCount + 1);
        ServiceBlock third(names);
        QVERIFY(third.open());
        QCOMPARE(third.keptUnread(), 0);
        QCOMPARE((QList<int>{h->Count, h->ReadIndex, h->WriteIndex}), (QList<int>{0, 1, 1}));
    }

    // A service started again right after plix saw the last one gone: the
    // test it is still sending is not taken for the dead one's cut test,
    // though plix looks at the service only once a second.
    void testOfARestartedServiceIsNotCut()
    {
        // The first service lives until plix has attached.
        ServiceThatDies first(names, {});
        QVERIFY(first.ready());
        tmap block(names);
        block.Create(true);
        QVERIFY(block.Existed());
        QVERIFY(first.die());
        CaptureState state;
        FakeCaptureUi ui(state);
        MessageHandler handler(state, ui);
        IdlePoll poll(block, handler, ui);
        // With the first service gone the poll takes nothing and the status reports the service as
        // not running.
        QVERIFY(!poll.step(true)); // seen gone
        QVERIFY(ui.status.endsWith(QStringLiteral(" - O serviço de captura não está em execução")));
        ServiceBlock next(names);
        QVERIFY(next.open());
        const TestHeader h{71, 3, 1, 3, 24, 1, 1, 7};
        const std::vector<RecordSpec> r{{0, 0, 150}, {1, 10, 1500}, {2, 10, 1400}};
        QVERIFY(write(next, encodeControlMessage(NewTestMessage)));
        QVERIFY(write(next, encodeDataMessage(h, r)));
        // The new service's test 71 arrives without its end; draining the poll must leave it
        // pending, not report it as cut.
        while (poll.step(true)) {
        }
        QVERIFY(state.TestPending); // the rest of it is still to come
        // A further step finds nothing and still raises no error for the pending test.
        QVERIFY(!poll.step(true));
        QVERIFY(ui.errors.isEmpty());
        QVERIFY(write(next, encodeControlMessage(EndOfTestMessage)));
        while (poll.step(true)) {
        }
        // Once the end arrives, test 71 is recorded whole with no error on the way.
        QCOMPARE(int(ui.recorded.size()), 1);
        QCOMPARE(ui.recorded[0].testNumber, 71);
        QVERIFY(ui.errors.isEmpty());
    }

    // A service opening the names plix made takes the block over, so plix's Destroy leaves the
    // file in place.
    void serviceStartedLaterTakesOver()
    {
        tmap block(names);
        block.Create(true);
        QVERIFY(!block.Existed());
        ServiceBlock service(names);
        QVERIFY(service.open());
        block.Destroy();
        QVERIFY(exists(names.memoryFile())); // now the service's
        // A second service cannot open while the first holds the block.
        QVERIFY(!ServiceBlock(names).open()); // one service at a time
    }

    void shortBlockOfALiveHolderIsRefused()
    {
        // A 100-byte block held under an exclusive flock looks like a live holder's block that is
        // too short to map.
        const int fd = shm_open(names.memory.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(ftruncate(fd, 100), 0);
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
        tmap block(names);
        try {
            block.Create(true);
            QFAIL("a block too short to map was accepted");
        } catch (const CaptureBlockError& e) {
            // Create throws rather than mapping the short block, and no header is left.
            QCOMPARE(e.message(), kNoMapping);
        }
        QVERIFY(!block.Header());
        ::close(fd);
    }

    // Lock is not counting: a second Lock while held does not wait on the semaphore, which at 0
    // would block forever, and one Unlock frees it.
    void lockDoesNotCount()
    {
        tmap block(names);
        block.Create(true);
        QCOMPARE(semaphoreValue(names), 1);
        block.Lock();
        block.Lock();
        QVERIFY(block.Owned());
        QCOMPARE(semaphoreValue(names), 0);
        block.Unlock();
        QVERIFY(!block.Owned());
        QCOMPARE(semaphoreValue(names), 1);
        // An extra Unlock never raises the semaphore above 1.
        block.Unlock();
        QCOMPARE(semaphoreValue(names), 1);
    }

    // A process that died holding the mutex leaves it held for good; plix's
    // poll and the service each take it over within seconds, and leave it
    // working (free, never doubly free).
    void deadHolderIsRecovered_data()
    {
        QTest::addColumn<bool>("fromService");
        QTest::newRow("plix takes a message") << false;
        QTest::newRow("the service writes a message") << true;
    }

    void deadHolderIsRecovered()
    {
        QFETCH(bool, fromService);
        // In the plix case the service first writes one message so that the Count decrement below
        // ends at 0.
        ServiceBlock service(names);
        QVERIFY(service.open());
        tmap block(names);
        block.Create(true);
        const QByteArray m = encodeControlMessage(7);
        if (!fromService)
            QVERIFY(write(service, m));

        const pid_t holder = ::fork();
        if (holder == 0) {
            // The holder takes the semaphore and exits without posting it, leaving it at 0 with no
            // live owner.
            sem_t* s = sem_open(names.mutex.constData(), 0);
            sem_wait(s);
            ::_exit(0); // dies holding it
        }
        QVERIFY(holder > 0);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QCOMPARE(semaphoreValue(names), 0);

        // Read by the main thread while the worker sets it; atomic so the two threads can share
        // it.
        std::atomic<bool> done = false;
        // The work runs in a thread so QTRY can give up after 20 seconds instead of the test
        // hanging on a lock never recovered.
        std::thread worker([&] {
            if (fromService) {
                write(service, m);
            } else {
                block.Lock();
                storeField(block.Header()->Count, loadField(block.Header()->Count) - 1);
                block.Unlock();
            }
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        worker.join();
        // Either the service's one write landed (1) or plix's decrement emptied the one waiting
        // message (0).
        QCOMPARE(service.unread(), fromService ? 1 : 0);
        // Back at 1 means the lock was recovered and freed exactly once; recoveredLocks shows the
        // takeover was plix's only in the plix case.
        QCOMPARE(semaphoreValue(names), 1);
        QCOMPARE(block.recoveredLocks(), fromService ? 0 : 1);
    }

    void suffixComesFromTheEnvironment()
    {
        // The slash and the space in the suffix are dropped from both names, as the expected
        // values show.
        qputenv("ZARNEL_SHM_SUFFIX", "-a/b c.1");
        const CaptureNames n = captureNames();
        qunsetenv("ZARNEL_SHM_SUFFIX");
        QCOMPARE(n.memory, QByteArray("/qlvplixeira-abc.1"));
        QCOMPARE(n.mutex, QByteArray("/qlvmplixeira-abc.1"));
        // Without the variable the names carry no suffix and the semaphore file sits under
        // /dev/shm with the sem. prefix.
        QCOMPARE(captureNames().memory, QByteArray("/qlvplixeira"));
        QCOMPARE(captureNames().mutexFile(), QByteArray("/dev/shm/sem.qlvmplixeira"));
    }
};

// The idle poll over a block that a service fills.
class PollTests : public QObject {
    Q_OBJECT

    CaptureNames names;
    // Held in unique_ptrs so init can build a fresh set per test and cleanup can destroy them in a
    // fixed order: the poll before the handler and block it refers to, and the block before the
    // service.
    std::unique_ptr<ServiceBlock> service;
    std::unique_ptr<tmap> block;
    std::unique_ptr<CaptureState> state;
    std::unique_ptr<FakeCaptureUi> ui;
    std::unique_ptr<MessageHandler> handler;
    std::unique_ptr<IdlePoll> poll;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // The status text the poll shows for n messages waiting.
    QString waiting(int n) { return QStringLiteral("Registros aguardando processamento: %1").arg(n); }

private slots:
    // The service opens first so that the tmap attaches to its block; Existed must then be true.
    void init()
    {
        names = zarnel::test::privateNames();
        service = std::make_unique<ServiceBlock>(names);
        QVERIFY(service->open());
        block = std::make_unique<tmap>(names);
        block->Create(true);
        QVERIFY(block->Existed());
        state = std::make_unique<CaptureState>();
        ui = std::make_unique<FakeCaptureUi>(*state);
        handler = std::make_unique<MessageHandler>(*state, *ui);
        poll = std::make_unique<IdlePoll>(*block, *handler, *ui);
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        poll.reset();
        handler.reset();
        ui.reset();
        state.reset();
        block.reset();
        service.reset();
        dialogs.reset();
    }

    // An empty ring takes nothing, shows 0 waiting and sends no events.
    void nothingWaiting()
    {
        QVERIFY(!poll->step(true));
        QCOMPARE(ui->status, waiting(0));
        QVERIFY(ui->events.isEmpty());
    }

    // Both indices sit on the last slot so the write lands there and WriteIndex wraps to 1.
    void lastSlotThenWrap()
    {
        storeField(service->header()->WriteIndex, kSlotCount);
        storeField(block->Header()->ReadIndex, kSlotCount);
        const QByteArray m = encodeDataMessage(TestHeader{77, 3, 1, 1, 24, 1, 1, 1}, {});
        QVERIFY(write(*service, m));
        QCOMPARE(loadField(service->header()->WriteIndex), 1);
        // The message sits in the last 1558 bytes of the block.
        const uchar* end = reinterpret_cast<const uchar*>(block->Header()) + kBlockSize;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(end - kSlotSize), int(m.size())), m);

        QVERIFY(poll->step(true));
        // The waiting count shown is the one before the take (1), followed by the test number read
        // from the message.
        QCOMPARE(ui->status, waiting(1) + QStringLiteral(" - Processando Teste: 77"));
        QCOMPARE(state->test.TestNumber, 77);
        // Reading the last slot wraps ReadIndex back to 1 and empties the ring.
        QCOMPARE(loadField(block->Header()->ReadIndex), 1);
        QCOMPARE(loadField(block->Header()->Count), 0);
        QCOMPARE(poll->copy().size, int(m.size()));
    }

    // With capture inactive, three steps take nothing and the status keeps showing all three
    // waiting.
    void nothingTakenWhileCaptureIsInactive()
    {
        for (int type : {7, 8, 9})
            QVERIFY(write(*service, encodeControlMessage(type)));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!poll->step(false));
            QCOMPARE(ui->status, waiting(3));
        }
        QVERIFY(ui->events.isEmpty());
        for (int type : {7, 8, 9}) {
            QVERIFY(poll->step(true));
            QCOMPARE(int(poll->copy().bytes[0]), type);
        }
        // After the third take the status still shows 1, counted before it; only the next, empty
        // step shows 0. ReadIndex went 1, 2, 3, 4.
        QCOMPARE(ui->status, waiting(1));
        QVERIFY(!poll->step(true));
        QCOMPARE(ui->status, waiting(0));
        QCOMPARE(loadField(block->Header()->ReadIndex), 4);
    }

    // The data message makes the handler ask for a split length; the scripted dialog answers "10"
    // and meanwhile steps the poll itself.
    void busyKeepsTheNextMessageInItsSlot()
    {
        // While the split-length box is open the poll keeps running.
        QVERIFY(write(*service, encodeDataMessage(TestHeader{12, 3, 1, 1, 24, 1, 4, 1},
                                                  std::vector<RecordSpec>{{1, 0, 1000}})));
        QVERIFY(write(*service, encodeControlMessage(2)));
        int nestedTaken = 0;
        QString nestedStatus;
        dialogs->fallback = [&](const DialogCall&) {
            nestedTaken += poll->step(true) ? 1 : 0;
            nestedStatus = ui->status;
            return QVariant(QStringLiteral("10"));
        };
        QVERIFY(poll->step(true));
        // The step nested inside the dialog takes nothing, leaving the second message in its slot
        // with Count 1, though the status still shows it waiting.
        QCOMPARE(nestedTaken, 0);
        QCOMPARE(nestedStatus, waiting(1));
        QCOMPARE(loadField(block->Header()->Count), 1);
        QVERIFY(ui->recorded.empty());
        QVERIFY(poll->step(true));
        // The second message, taken by the next outer step, completes the test, and the recorded
        // entry carries the 10 given in the dialog.
        QCOMPARE(ui->recorded.size(), std::size_t(1));
        QCOMPARE(int(ui->recorded[0].entries[1].Metres), 10);
    }

    // With bytes 3 and 4 of the encoded message set to 0xff, the poll copies one whole slot,
    // kSlotSize bytes, and no more.
    void oversizeLengthIsCopiedToTheSlotEnd()
    {
        QByteArray m = encodeControlMessage(7);
        m[3] = char(0xff);
        m[4] = char(0xff);
        QVERIFY(write(*service, m));
        QVERIFY(poll->step(true));
        QCOMPARE(poll->copy().size, kSlotSize);
    }

    // ReadIndex is forced to 0 and then to 1 << 30, both outside 1..kSlotCount; each time the poll
    // still takes a message and leaves ReadIndex at 2.
    void readIndexOutOfRangeStaysInsideTheBlock()
    {
        storeField(block->Header()->ReadIndex, 0);
        QVERIFY(write(*service, encodeControlMessage(7)));
        QVERIFY(poll->step(true));
        QCOMPARE(loadField(block->Header()->ReadIndex), 2);
        storeField(block->Header()->ReadIndex, 1 << 30);
        QVERIFY(write(*service, encodeControlMessage(7)));
        QVERIFY(poll->step(true));
        QCOMPARE(loadField(block->Header()->ReadIndex), 2);
    }

    // Each test is sent as a data message and a second message, and recording throws on the second
    // step.
    void handlerErrorIsReported()
    {
        // The suite's own errors show their Portuguese text; anything else a
        // plain sentence, never its internal English.
        ui->onRecord = [] { throw zarnel::Error(QStringLiteral("o banco de dados está em uso por outro programa")); };
        QVERIFY(write(*service, encodeDataMessage(TestHeader{12, 3, 1, 1, 24, 1, 4, 1}, {})));
        QVERIFY(write(*service, encodeControlMessage(2)));
        QVERIFY(poll->step(true));
        QVERIFY(poll->step(true));
        // A zarnel::Error reaches the user with its own text unchanged.
        QCOMPARE(ui->errors, QStringList{QStringLiteral("o banco de dados está em uso por outro programa")});
        ui->errors.clear();
        ui->onRecord = [] { throw std::runtime_error("database is locked"); };
        QVERIFY(write(*service, encodeDataMessage(TestHeader{13, 3, 1, 1, 24, 1, 4, 1}, {})));
        QVERIFY(write(*service, encodeControlMessage(2)));
        QVERIFY(poll->step(true));
        QVERIFY(poll->step(true));
        QCOMPARE(ui->errors.size(), 1);
        // A std::runtime_error's text is not shown; the test checks only that "locked" does not
        // appear and that Busy is cleared after the failure.
        QVERIFY(!ui->errors[0].contains(QStringLiteral("locked")));
        QVERIFY(!state->Busy);
    }

    // With Count at kSlotCount the ring is full: the write calls the callback, still fails, and
    // leaves the count as it was.
    void fullRingWaitsForThePoll()
    {
        storeField(service->header()->Count, kSlotCount);
        bool asked = false;
        const QByteArray m = encodeControlMessage(7);
        QVERIFY(!service->write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()), [&] {
            asked = true;
            return true;
        }));
        QVERIFY(asked);
        QCOMPARE(service->unread(), kSlotCount);
    }
};

// Runs both suites with the same arguments and ORs their statuses, so any failing suite makes the
// result nonzero; each scope destroys one suite before the next starts.
int runBlockTests(int argc, char** argv)
{
    int status = 0;
    {
        BlockTests t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        PollTests t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_block.moc"
