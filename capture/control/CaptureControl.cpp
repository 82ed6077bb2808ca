#include "CaptureControl.h"
#include "CaptureHost.h"
#include "charts/ChartWindow.h"
#include "FormScan.h"
#include "TestRecorder.h"
#include "TfrmCapturando.h"
#include "common/Dialogs.h"
#include "common/Settings.h"
#include "data/EvaluationTables.h"
#include "data/LabName.h"
#include <QTimer>
#include <exception>

namespace zarnel {

namespace {
const QString kParams = QStringLiteral("Confirmação de Parâmetros");
const QString kLab = QStringLiteral("Laboratorio");
const QString kEvaluator = QStringLiteral("Avaliador");
constexpr int kPendingBonus = 100000;

// Cleared however the scope ends.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
} // namespace

CaptureControl::CaptureControl(CaptureState& state, RecordingFlags& flags, TestRecorder& recorder,
                               CaptureHost& host, QObject* parent)
    : QObject(parent), state_(state), flags_(flags), recorder_(recorder), host_(host)
{
}

bool CaptureControl::ConfirmEachTest() const { return recorder_.confirmEachTest; }
QString CaptureControl::EvaluatorName() const { return recorder_.evaluatorName; }

void CaptureControl::Capturar1Click()
{
    if (active_)
        stop();
    else
        start();
}

void CaptureControl::setActive(bool on)
{
    active_ = on;
    host_.captureCaptionChanged(caption());
    emit activeChanged(on);
}

void CaptureControl::start()
{
    // Messages wait in the block until the period is fully set up, so none
    // is handled behind the questions with half the windows missing.
    FlagScope changing(changing_);
    QWidget* parent = host_.hostWindow();

    flags_.clear();
    // On a lab's server the laboratory's name is the lab's (LabName.h).
    Store& store = recorder_.tables().store();
    const std::optional<QString> kept = serverLabName(store);
    labName_ = kept ? *kept : Settings::read(kLab);
    QString evaluator = Settings::read(kEvaluator);

    if (const auto a = dialogs().input(parent, kParams, QStringLiteral("Nome do Avaliador:"), evaluator))
        evaluator = *a;
    recorder_.evaluatorName = evaluator;
    Settings::write(kEvaluator, evaluator);

    const bool asked = labName_.isEmpty();
    if (asked)
        labName_ = dialogs().input(parent, kParams, QStringLiteral("Nome do Laboratório:"), QString()).value_or(QString());
    // A name only this PC had becomes the lab's once a station confirms it.
    if (asked || (store.isServer() && !kept)) {
        try {
            writeLabName(store, labName_);
        } catch (const StoreError& e) {
            dialogs().showError(parent, e.text());
        }
    }

    // A mark left by a cancel during the stop of the previous period must
    // not end this one after its first message.
    deferredStop_ = false;
    // A test rebuilt from the journal after a crash goes on with its rest.
    if (!state_.Resumed) {
        state_.TestPending = false;
        state_.NewTest = true;
    }
    state_.Resumed = false;
    setActive(true);

    recorder_.confirmEachTest = dialogs().message(parent, QStringLiteral("Atenção"),
                                                  QStringLiteral("Solicitar confirmação para cada teste?"),
                                                  MsgIcon::None, Yes | No)
                                == Yes;

    host_.openCapturePicker();
    progress_ = new TfrmCapturando(parent);
    host_.toggleMsGraph();
    host_.captureStarted();
}

void CaptureControl::stop()
{
    FlagScope changing(changing_);
    if (progress_) {
        progress_->hideTimer()->stop();
        progress_->hide();
    }
    recordPendingAtStop();
    setActive(false);
    host_.captureStopped();
    destroyFormByName(QStringLiteral("concap"));
    destroyAllChartWindows();
}

void CaptureControl::recordPendingAtStop()
{
    // Busy from the question to the end of the recording: a message taken
    // behind the question could end or replace the test being asked about.
    BusyHold busy(state_);
    TestBuffer& t = state_.test;
    if (state_.TestPending && t.TestNumber != 0) {
        QWidget* parent = host_.hostWindow();
        if (dialogs().ask(parent, QStringLiteral("Deseja salvar este teste?")) == Yes) {
            const int number = t.TestNumber;
            t.TestNumber += kPendingBonus;
            recorder_.recordTestOrKeep(parent, TestRecorder::WhenBusy::Ask, number);
        }
        // The service may still be sending the rest of this test. A test
        // kept for the next start is not: its journalled messages rebuild it
        // then, and set aside they would be dropped as a cut test's rest.
        if (!state_.KeptForRetry)
            state_.SetAside = true;
    }
    t.TestNumber = 0;
    state_.TestPending = false;
}

TfrmCapturando* CaptureControl::progressWindow() const { return progress_.data(); }

void CaptureControl::showProgress(int testNumber)
{
    if (progress_)
        progress_->showTest(testNumber);
}

} // namespace zarnel
