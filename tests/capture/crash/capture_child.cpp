// plix's capture path without its windows, as a process of its own that a
// test can kill at any moment: the store with its journal, the block, the
// idle poll, the message handler and recording. Every question it meets is
// answered and written to standard output, with the moments worth a kill.
//
//   capture_child FOLDER SUFFIX [watch] [--database ADDRESS]
//
// The store is zarnel.db in FOLDER, or the server --database names (never
// one the environment names).
// Output lines: "ready" once the journal is replayed, "record N" when an
// end of test has the test N recorded, "dialog CAPTION|TEXT" for every
// question, "error TEXT" for an error, "notice TEXT" for what is said of a
// server that stopped or came back, "idle" when nothing waits and nothing
// is pending, "processing N" when data of test N starts coming, and on every
// change of what the status bar says of the service, "service running" or
// "service gone". As plix does, it captures only when the service ran at its
// start; otherwise it takes what a dead service left and then nothing more.
// With "watch" it also says "sees N" whenever the evaluations it shows
// (other stations' included, as the store's notices bring them) become N.
#include "CaptureJournal.h"
#include "ChildStore.h"
#include "CaptureUi.h"
#include "IdlePoll.h"
#include "MessageHandler.h"
#include "TestRecorder.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "tmap.h"
#include <QCoreApplication>
#include <exception>
#include <execinfo.h>
#include <QThread>
#include <cstdio>
#include <memory>

using namespace zarnel;

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class ChildUi : public CaptureUi {
public:
    ChildUi(CaptureState& state, TestRecorder& recorder) : state_(state), recorder_(recorder) {}
    void setStatusText(const QString& text) override
    {
        status = text;
        const int gone = text.contains(QStringLiteral("O serviço de captura não está em execução")) ? 1 : 0;
        if (gone != serviceGone_) {
            serviceGone_ = gone;
            say(gone ? QStringLiteral("service gone") : QStringLiteral("service running"));
        }
    }
    void appendStatusText(const QString& text) override { status += text; }
    void showLiveGraph() override {}
    void refreshLiveGraphs() override {}
    void showProgress(int test) override
    {
        if (test != progress_)
            say(QStringLiteral("processing %1").arg(progress_ = test));
    }
    void recordTest() override
    {
        say(QStringLiteral("record %1").arg(state_.test.TestNumber));
        recorder_.recordTestOrKeep(nullptr, TestRecorder::WhenBusy::Hold);
    }
    bool deferredStopPending() const override { return false; }
    void clearDeferredStop() override {}
    void stopCapture() override {}
    void reportError(const QString& text) override { say(QStringLiteral("error ") + text); }
    void showServerNotice(const QString& text) override { say(QStringLiteral("notice ") + text); }
    QString status;

private:
    CaptureState& state_;
    TestRecorder& recorder_;
    int serviceGone_ = -1;
    int progress_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // An error that escapes an event handler ends the child: say where.
    std::set_terminate([] {
        void* frames[64];
        const int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, 2);
        std::abort();
    });
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const QString database = test::takeDatabaseArgument(args);
    if (args.size() < 3) {
        say(QStringLiteral("error usage: capture_child FOLDER SUFFIX [watch] [--database ADDRESS]"));
        return 2;
    }
    ScriptedDialogs dialogs;
    dialogs.fallback = [](const DialogCall& c) -> QVariant {
        say(QStringLiteral("dialog ") + c.caption + u'|' + QString(c.text).replace(u'\n', u' '));
        if (c.kind == DialogCall::Input)
            return QStringLiteral("10");
        if (c.text.contains(QStringLiteral("já existe")))
            return int(No); // a test stored twice would be a fault: keep the first
        return int(Yes);
    };
    try {
        EvaluationTables tables(test::childStorePlace(args[1], database), false);
        CaptureJournal journal(tables.store());
        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        RecordingFlags flags;
        TestRecorder recorder(tables, *state, flags);
        recorder.journal = &journal;
        recorder.evaluatorName = QStringLiteral("Sim");
        ChildUi ui(*state, recorder);
        MessageHandler handler(*state, ui);
        tmap block(captureNames(args[2].toLocal8Bit()));
        block.Create(true);
        IdlePoll poll(block, handler, ui);
        poll.setJournal(&journal);
        poll.setStoredCheck([&recorder](const TestBuffer& t) { return recorder.storedAs(t); });
        poll.setServerName(tables.store().serverHostPort());
        poll.resume();
        const bool capture = block.Existed();
        if (!capture && block.Leftover() > 0)
            poll.takeLeftover();
        say(QStringLiteral("ready"));
        const bool watch = args.size() > 3 && args[3] == QLatin1String("watch");
        int seen = -1;
        bool saidIdle = false;
        for (;;) {
            // The store's timers and notices run as in plix's event loop.
            QCoreApplication::processEvents();
            if (watch && tables.maval().recordCount() != seen)
                say(QStringLiteral("sees %1").arg(seen = tables.maval().recordCount()));
            if (poll.step(capture)) {
                saidIdle = false;
                continue;
            }
            if (!saidIdle && !state->TestPending && loadField(block.Header()->Count) == 0 && journal.isEmpty()) {
                say(QStringLiteral("idle"));
                saidIdle = true;
            }
            QThread::msleep(1);
        }
    } catch (const std::exception& e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
