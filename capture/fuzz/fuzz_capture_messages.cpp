// Feeds arbitrary bytes to the message handler as the ring would: each
// message lies in a slot of its own, is copied by its length field (never
// past the slot) and handled; the state must stay sound after every one.
#include "CaptureInvariants.h"
#include "CaptureUi.h"
#include "IdlePoll.h"
#include "MessageHandler.h"
#include "common/Dialogs.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace zarnel;

namespace {

class QuietUi : public CaptureUi {
public:
    void setStatusText(const QString&) override {}
    void appendStatusText(const QString&) override {}
    void showLiveGraph() override {}
    void refreshLiveGraphs() override {}
    void showProgress(int) override {}
    void recordTest() override {}
    bool deferredStopPending() const override { return false; }
    void clearDeferredStop() override {}
    void stopCapture() override {}
};

// Split lengths answered in a cycle that includes refused answers.
class CyclingDialogs : public Dialogs {
public:
    MsgButton message(QWidget*, const QString&, const QString&, MsgIcon, int) override { return Ok; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override
    {
        static const char* const answers[] = {"-1", "10", "abc", "", "70000", "0"};
        return QString::fromLatin1(answers[next_++ % 6]);
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

private:
    unsigned next_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CyclingDialogs dialogs;
    Dialogs::install(&dialogs);
    static auto state = std::make_unique<CaptureState>();
    *state = CaptureState();
    state->resetTestBuffer();
    QuietUi ui;
    MessageHandler handler(*state, ui);

    static std::array<uchar, kSlotSize> slot;
    static MessageCopy copy;
    while (size > 0) {
        slot.fill(0);
        const size_t take = std::min(size, size_t(kSlotSize));
        std::memcpy(slot.data(), data, take);
        copyMessage(slot.data(), copy);
        handler.handleMessage(copy.message());
        const QString problem = zarnel::test::captureStateProblem(*state);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "unsound capture state: %s\n", qPrintable(problem));
            std::abort();
        }
        const size_t used = std::min(take, size_t(copy.size));
        data += used;
        size -= used;
    }
    return 0;
}
