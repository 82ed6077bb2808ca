#pragma once
// One call of plix's idle poll: show how many messages wait and, while
// capture is active and no message is being handled, take the next message
// out of the ring and hand it to the message handler. The main window's
// timer calls step(); it takes at most one message per call.
//
// With a journal, no message is lost to a crash: a data message (and a new-
// test mark while a test is pending) is journalled before it leaves the
// ring; any other message leaves the ring only after it was handled, so an
// end of test is taken out once its test is stored. resume() puts the state
// back together at start-up.
#include "CaptureLayout.h"
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <array>
#include <functional>
#include <span>

namespace zarnel {

class tmap;
class MessageHandler;
class CaptureUi;
class CaptureJournal;
struct TestBuffer;

// Whether a test rebuilt from the journal is already in the store: whole
// under its number (stored, and plix died before the journal was cleared)
// or under its number + 100000 (saved at a close, ditto).
enum class StoredAs { No, Whole, SavedAtClose };
using StoredCheck = std::function<StoredAs(const TestBuffer&)>;

// The status line's words while another program holds the store.
QString storeBusyStatus();
// How long a recording run from the poll waits for another program's lock.
int recordingLockWaitMs();

// The program-wide message copy: one slot's worth of bytes.
struct MessageCopy {
    std::array<uchar, kSlotSize> bytes{};
    int size = 0;
    std::span<const uchar> message() const { return {bytes.data(), std::size_t(size)}; }
};

// Copies the message in slot (kSlotSize bytes) into copy: the L + 6 bytes its
// length field claims, but never more than the slot holds.
void copyMessage(const uchar* slot, MessageCopy& copy);

// How many end-of-test messages wait in the ring.
int endsWaiting(const tmap& block);

class IdlePoll {
public:
    IdlePoll(tmap& block, MessageHandler& handler, CaptureUi& ui)
        : block_(block), handler_(handler), ui_(ui) {}

    // Messages are journalled in journal (not owned) from now on.
    void setJournal(CaptureJournal* journal) { journal_ = journal; }
    // How resume() tells a test already stored (not owned by the poll).
    void setStoredCheck(StoredCheck check) { storedCheck_ = std::move(check); }
    // The lab server's host:port, named while it does not answer.
    void setServerName(const QString& hostPort) { serverName_ = hostPort; }

    // Returns true when a message was taken, so the caller can poll again at
    // once while a backlog waits. An error from the handler is passed to
    // CaptureUi::reportError; the message counts as taken.
    bool step(bool captureActive);

    // Start-up, before anything new is taken: a journalled message still in
    // the ring leaves it, then the journal is replayed through the handler
    // (a finished test is recorded, an unfinished one stays pending; one the
    // stored check finds in the store is dropped). Returns the number of
    // messages replayed. Throws StoreError.
    int resume();

    // Drops the journal rows of what is no longer pending (after a capture
    // stop or the pending question at close).
    void settle();

    // The messages a dead service left in its block (tmap::Leftover) are
    // taken from now on even without a capture period, until none is left.
    void takeLeftover();
    // Messages a dead service left are still being taken.
    bool drainingLeftover() const { return draining_; }

    // The service that held the block has died (its liveness lock is gone,
    // looked at about once a second).
    bool serviceGone() const { return serviceGone_; }

    const MessageCopy& copy() const { return copy_; }
    // Why the last message could not be taken (empty when it was).
    const QString& holdReason() const { return holdReason_; }

private:
    enum class Handled { Done, Held };
    Handled handle(qint64 seq);
    void hold();
    void takeOut(CaptureHeader* h, int slot);
    void checkService();
    void dropCutTest();

    tmap& block_;
    MessageHandler& handler_;
    CaptureUi& ui_;
    CaptureJournal* journal_ = nullptr;
    StoredCheck storedCheck_;
    MessageCopy copy_;
    QDeadlineTimer retryAt_;
    QString holdReason_;
    int unreachableTold_ = 0; // the test the lost server was told for
    QString serverName_;
    QElapsedTimer sinceCheck_;
    bool serviceGone_ = false;
    bool draining_ = false;
};

} // namespace zarnel
