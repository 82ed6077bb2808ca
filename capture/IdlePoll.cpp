#include "IdlePoll.h"
#include "common/Guard.h"
#include "CaptureJournal.h"
#include "CaptureMessage.h"
#include "CaptureUi.h"
#include "MessageHandler.h"
#include "data/Store.h"
#include "tmap.h"
#include <algorithm>
#include <cstring>
#include <exception>

namespace zarnel {

namespace {
// A recording waits this long for another program's lock on the window's
// thread, and is tried again after the pause below.
constexpr int kRecordingLockWaitMs = 150;
constexpr int kRetryPauseMs = 250;
} // namespace

QString storeBusyStatus() { return storeBusyText(); }

int recordingLockWaitMs() { return kRecordingLockWaitMs; }

void copyMessage(const uchar* slot, MessageCopy& copy)
{
    const int length = slot[3] | (slot[4] << 8);
    copy.size = std::min(length + 6, kSlotSize);
    std::memcpy(copy.bytes.data(), slot, std::size_t(copy.size));
}

int endsWaiting(const tmap& block)
{
    const CaptureHeader* h = block.Header();
    if (!h)
        return 0;
    const int count = std::clamp<int>(loadField(h->Count), 0, kSlotCount);
    int k = loadField(h->ReadIndex);
    if (k < 1 || k > kSlotCount)
        return 0;
    int ends = 0;
    for (int i = 0; i < count; ++i, k = nextSlot(k))
        if (block.Slot(k)[0] == EndOfTestMessage)
            ++ends;
    return ends;
}

void IdlePoll::takeOut(CaptureHeader* h, int slot)
{
    block_.Lock();
    storeField(h->Count, loadField(h->Count) - 1);
    storeField(h->ReadIndex, nextSlot(slot));
    block_.Unlock();
}

void IdlePoll::takeLeftover()
{
    serviceGone_ = true;
    draining_ = true;
}

void IdlePoll::checkService()
{
    if (!block_.Existed() || (sinceCheck_.isValid() && sinceCheck_.elapsed() < 1000))
        return;
    sinceCheck_.start();
    serviceGone_ = !block_.ServiceRunning();
}

void IdlePoll::dropCutTest()
{
    // No end of test can come any more: the rest of it died with the service.
    CaptureState& state = handler_.state();
    const int number = state.test.TestNumber;
    state.resetTestBuffer();
    state.NewTest = true;
    settle();
    state.Busy = true;
    ui_.refreshLiveGraphs();
    ui_.reportError(QStringLiteral("O serviço de captura parou durante o teste %1: o teste ficou incompleto e "
                                   "não foi gravado.")
                        .arg(number));
    state.Busy = false;
}

bool IdlePoll::step(bool captureActive)
{
    CaptureHeader* h = block_.Header();
    const qint32 count = h ? loadField(h->Count) : 0;
    checkService();
    QString status = QStringLiteral("Registros aguardando processamento: ") + QString::number(count);
    if (serviceGone_)
        status += QStringLiteral(" - O serviço de captura não está em execução");
    if (!holdReason_.isEmpty())
        status += QStringLiteral(" - ") + holdReason_;
    ui_.setStatusText(status);
    CaptureState& state = handler_.state();
    const bool taking = captureActive || draining_;
    if (draining_ && count <= 0 && !state.Busy)
        draining_ = false;
    if (h && serviceGone_ && taking && count <= 0 && state.TestPending && !state.Busy) {
        // The service is looked at once a second: one started since may be
        // sending this very test. Only a service gone now cut it.
        sinceCheck_.invalidate();
        checkService();
        if (serviceGone_) {
            dropCutTest();
            return false;
        }
    }
    if (!h || !taking || count <= 0 || state.Busy)
        return false;
    // The window answers while another program holds the store.
    if (!retryAt_.hasExpired())
        return false;

    int i = loadField(h->ReadIndex);
    if (i < 1 || i > kSlotCount)
        i = 1; // a header out of range must not send the read outside the block
    copyMessage(block_.Slot(i), copy_);

    if (!journal_) {
        takeOut(h, i);
        handle(0);
        return true;
    }
    const MessageView m(copy_.bytes.data(), copy_.size);
    const bool journalFirst = m.type() == DataMessage || (m.type() == NewTestMessage && state.TestPending);
    if (!journalFirst) {
        // Handling it again after a crash does no harm; losing it would.
        // An end of test whose recording the user put off stays in the ring
        // until the capture starts again. One the store could not take yet
        // (another program holds it) stays for the next try.
        if (handle(0) == Handled::Held) {
            hold();
            return false;
        }
        holdReason_.clear();
        if (!state.KeptForRetry)
            takeOut(h, i);
        settle();
        return true;
    }
    qint64 seq = 0;
    try {
        seq = journal_->append(i, copy_.message());
    } catch (const StoreError& e) {
        // Not journalled, so not taken: it waits in the ring for the store.
        holdReason_ = QStringLiteral("aguardando o banco de dados");
        ui_.reportStoreHold(e.text());
        return false;
    }
    holdReason_.clear();
    takeOut(h, i);
    handle(seq);
    settle();
    return true;
}

IdlePoll::Handled IdlePoll::handle(qint64 seq)
{
    if (journal_ && seq > 0)
        journal_->setCurrent(seq);
    // A test this message ends, for what is said when the server is back.
    const CaptureState& before = handler_.state();
    const bool ends = MessageView(copy_.bytes.data(), copy_.size).type() == EndOfTestMessage && before.TestPending;
    const int ending = before.test.TestNumber;
    try {
        handler_.handleMessage(copy_.message());
    } catch (const StoreUnreachableError&) {
        // The test stays in the journal and its end in the ring. Told once,
        // in a notice that holds nothing up: the next try stores it as soon
        // as the server answers, whether or not anyone read the notice.
        const int number = handler_.state().test.TestNumber;
        holdReason_ = serverUnreachableText(serverName_) + QStringLiteral("; aguardando a conexão");
        if (number != unreachableTold_) {
            unreachableTold_ = number;
            ui_.showServerNotice(QStringLiteral("%1; o teste %2 ficou guardado nesta estação e será gravado quando a "
                                                "conexão voltar.")
                                     .arg(serverUnreachableText(serverName_))
                                     .arg(number));
        }
        return Handled::Held;
    } catch (const StoreBusyError&) {
        holdReason_ = storeBusyStatus();
        return Handled::Held;
    } catch (...) {
        ui_.reportError(userErrorText(std::current_exception()));
    }
    if (unreachableTold_ != 0 && ends && ending == unreachableTold_) {
        // The test that waited for the server went in with this message.
        ui_.showServerNotice(QStringLiteral("O servidor de dados %1 voltou a responder; o teste %2, que ficou guardado "
                                            "nesta estação, foi gravado.")
                                 .arg(serverName_)
                                 .arg(ending));
        unreachableTold_ = 0;
    }
    return Handled::Done;
}

void IdlePoll::hold()
{
    retryAt_.setRemainingTime(kRetryPauseMs);
    CaptureHeader* h = block_.Header();
    QString status = QStringLiteral("Registros aguardando processamento: ")
                     + QString::number(h ? loadField(h->Count) : 0);
    if (serviceGone_)
        status += QStringLiteral(" - O serviço de captura não está em execução");
    ui_.setStatusText(status + QStringLiteral(" - ") + holdReason_);
}

void IdlePoll::settle()
{
    const CaptureState& state = handler_.state();
    if (!journal_ || state.TestPending || state.Busy || state.KeptForRetry)
        return;
    try {
        // The set-aside mark goes with the rows it follows.
        if (state.SetAside != journal_->setAside())
            journal_->setSetAside(state.SetAside, journal_->current());
        else
            journal_->clearThrough(journal_->current());
    } catch (const StoreError&) {
        // Rows left behind are replayed as a test that is not pending.
    }
}

int IdlePoll::resume()
{
    if (!journal_)
        return 0;
    CaptureState& state = handler_.state();
    // The rest of a test stored or dropped at the last close.
    if (journal_->setAside())
        state.SetAside = true;
    const std::vector<CaptureJournal::Entry> rows = journal_->entries();
    if (rows.empty())
        return 0;
    // Journalled but still in the ring: plix died between the two steps.
    if (CaptureHeader* h = block_.Header(); h && loadField(h->Count) > 0) {
        const CaptureJournal::Entry& last = rows.back();
        const int i = loadField(h->ReadIndex);
        if (i == last.slot && block_.Slot(i)) {
            MessageCopy inRing;
            copyMessage(block_.Slot(i), inRing);
            if (inRing.size == last.bytes.size()
                && std::memcmp(inRing.bytes.data(), last.bytes.constData(), std::size_t(inRing.size)) == 0)
                takeOut(h, i);
        }
    }
    state.NewTest = true;
    state.TestPending = false;
    state.KeptForRetry = false;
    for (const CaptureJournal::Entry& e : rows) {
        copy_.size = std::min<int>(int(e.bytes.size()), kSlotSize);
        std::memcpy(copy_.bytes.data(), e.bytes.constData(), std::size_t(copy_.size));
        handle(e.seq);
    }
    state.Resumed = state.TestPending;
    // The store and the journal commit apart: the test may be stored already.
    StoredAs stored = StoredAs::No;
    if (state.TestPending && storedCheck_) {
        try {
            stored = storedCheck_(state.test);
        } catch (...) {
            stored = StoredAs::No; // the recording's own checks follow
        }
    }
    if (stored != StoredAs::No) {
        state.resetTestBuffer();
        state.NewTest = true;
        state.Resumed = false;
        // Its rest may still come from the service; its end is harmless.
        if (stored == StoredAs::SavedAtClose)
            state.SetAside = true;
    }
    settle();
    return int(rows.size());
}

} // namespace zarnel
