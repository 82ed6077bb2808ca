#include "MainWindow.h"
#include "Backup.h"
#include "CaptureJournal.h"
#include "CloseRequest.h"
#include "Companion.h"
#include "FormScan.h"
#include "IdlePoll.h"
#include "LiveGraphFeed.h"
#include "LogoPanel.h"
#include "MessageHandler.h"
#include "PollTimer.h"
#include "StartupNotice.h"
#include "StartupWait.h"
#include "TableImportWindow.h"
#include "TestRecorder.h"
#include "catalogues/AthleteWindow.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/GroupWindow.h"
#include "catalogues/Picker.h"
#include "catalogues/ProtocolWindow.h"
#include "TfrmCapturando.h"
#include "ToolbarIcons.h"
#include "charts/ChartWindow.h"
#include "spreadsheet/DataSpreadsheet.h"
#include "common/AfterFirstPaint.h"
#include "common/ModalLayer.h"
#include "common/TextBox.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/FileVersion.h"
#include "common/ProgramFolder.h"
#include "common/Settings.h"
#include "data/EvaluationTables.h"
#include "data/LabName.h"
#include "data/OddValueBox.h"
#include "data/Store.h"
#include "tmap.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <exception>

namespace zarnel {

namespace {
const QColor LightYellow(255, 255, 191); // 12582911
constexpr int kPendingBonus = 100000;
} // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent)
    // The main window shows no evaluation: their keys (a million, say) are
    // read once it is painted (FormCreate), or when first asked for.
    , tables_(std::make_unique<EvaluationTables>(programFolder(), true,
                                                 [](EvaluationTables& t) { t.openEvaluationsLater(); }))
    , journal_(std::make_unique<CaptureJournal>(tables_->store()))
    , others_(this, [this] { return captureWindows(); })
    , arguments_(arguments)
    , companionFolder_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("Form1"));
    showOddValuesOver(tables_->store(), this);
    setMinimumSize(1024, 646);
    setWindowIcon(toolbarIcon(ToolbarPicture::Program));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, LightYellow);
    setPalette(pal);
    setAutoFillBackground(true);

    recorder_ = std::make_unique<TestRecorder>(*tables_, state_, flags_);
    recorder_->journal = journal_.get();
    handler_ = std::make_unique<MessageHandler>(state_, *this);
    control_ = new CaptureControl(state_, flags_, *recorder_, *this, this);
    recorder_->setDeferredStop = [this] { control_->setDeferredStop(); };
    recorder_->showEditor = [this](QWidget* parent) { editEvaluation(*tables_, search_, parent); };
    pollTimer_ = new PollTimer([this] { return pollOnce(); }, this);
    // No capture window hides a question or the editor.
    new ModalLayer(this);
    liveGraphs_.setOwnerWindow(this);

    buildMenu();
    buildToolBar();
    buildClientArea();

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        focusBefore_ = focusNow_;
        focusNow_ = w;
    });
}

TForm1::~TForm1()
{
    pollTimer_->stop();
    liveGraphs_.destroyAll();
    // Windows owned by this one (the picker, progress windows) go before the
    // tables they show.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow())
            delete child;
}

bool TForm1::FormCreate()
{
    // 1. The program folder is the working directory.
    QDir::setCurrent(programFolder());
    // 2. Time for the capture service to set up its block; meanwhile a
    // small window says what is awaited, so the start is seen at once.
    {
        const int wait = startupWaitMs();
        std::unique_ptr<StartupNotice> notice;
        if (wait > 0) {
            notice = std::make_unique<StartupNotice>(wait);
            notice->show();
        }
        waitProcessingEvents(wait);
    }
    // 3. No criteria, no live graph, no spreadsheet.
    criteria_.clear();
    liveGraphs_.destroyAll();
    spreadsheet_.clear();
    // 4.
    state_.resetTestBuffer();
    // 5. Dates "dd/mm/yyyy", times "hh:nn" and the decimal comma in every
    // locale-aware widget.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // 6. Tooltips are on in Qt; the version goes into the title.
    QCoreApplication::setApplicationName(versionTitle(applicationTitle()));
    setWindowTitle(QCoreApplication::applicationName());
    // 7.
    try {
        block_ = std::make_unique<tmap>();
        block_->Create(true);
    } catch (const CaptureBlockError&) {
        block_.reset();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    poll_ = std::make_unique<IdlePoll>(*block_, *handler_, *this);
    poll_->setJournal(journal_.get());
    poll_->setStoredCheck([this](const TestBuffer& t) { return recorder_->storedAs(t); });
    poll_->setServerName(tables_->store().serverHostPort());
    // 8.
    if (!block_->Existed()) {
        dialogs().showMessage(this, QStringLiteral("A captura do sensor de plixeiras não está em execução.\n"
                                                   "Verifique e execute novamente este aplicativo."));
        Capturar1->setEnabled(false);
        BitBtn1->setEnabled(false);
        memo1Action_->setVisible(true);
    }
    // 9. Maximised; the geometry is set too for desktops without a window
    // manager to do it.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    AfterFirstPaint::run(this, [this] { guarded(this, [this] { tables_->openPending(); }); });
    showMaximized();
    repaint();
    // 10.
    recorder_->confirmEachTest = false;
    state_.TestPending = false;
    state_.Busy = false;
    // Messages taken before a crash come back before anything new is taken.
    resumeFromJournal();
    // Then what a dead service left unread: complete tests, not to be wiped.
    if (!block_->Existed() && block_->Leftover() > 0) {
        const int tests = endsWaiting(*block_);
        dialogs().showMessage(this, QStringLiteral("O serviço de captura parou deixando %1 mensagens não lidas "
                                                   "(%2 testes completos). Os testes completos serão gravados agora.")
                                        .arg(block_->Leftover())
                                        .arg(tests));
        poll_->takeLeftover();
    }
    // 11. The idle poll; minimise, restore and activation are handled from here on.
    started_ = true;
    pollTimer_->start();
    return true;
}

bool TForm1::pollOnce()
{
    if (!poll_)
        return false;
    return poll_->step(control_->pollingAllowed());
}

bool TForm1::pollRunning() const { return pollTimer_->isActive(); }

// ---- CaptureUi ---------------------------------------------------------

void TForm1::setStatusText(const QString& text)
{
    if (statusLabel_->text() != text)
        statusLabel_->setText(text);
}

void TForm1::appendStatusText(const QString& text) { statusLabel_->setText(statusLabel_->text() + text); }

QString TForm1::statusText() const { return statusLabel_->text(); }

void TForm1::showLiveGraph() { liveGraphs_.showOrOpen(LiveGraphKind::Ms, state_.MsMax, frameGeometry()); }

void TForm1::refreshLiveGraphs()
{
    if (!liveGraphs_.window(LiveGraphKind::Ms) && !liveGraphs_.window(LiveGraphKind::Kmh))
        return;
    liveGraphs_.refresh(liveGraphData(state_, LiveGraphKind::Ms), liveGraphData(state_, LiveGraphKind::Kmh));
}

void TForm1::showProgress(int testNumber) { control_->showProgress(testNumber); }

void TForm1::recordTest() { recorder_->recordTestOrKeep(this, TestRecorder::WhenBusy::Hold); }

void TForm1::resumeFromJournal()
{
    if (!poll_ || state_.TestPending)
        return;
    // A test recorded here belongs to the evaluator of the last capture.
    if (!control_->CaptureActive())
        recorder_->evaluatorName = Settings::read(QStringLiteral("Avaliador"));
    try {
        poll_->resume();
    } catch (...) {
        dialogs().showError(this, userErrorText(std::current_exception()));
    }
}

void TForm1::captureStarted() { resumeFromJournal(); }

void TForm1::captureStopped()
{
    if (poll_)
        poll_->settle();
}

bool TForm1::deferredStopPending() const { return control_->deferredStopPending(); }

void TForm1::clearDeferredStop() { control_->clearDeferredStop(); }

void TForm1::stopCapture()
{
    if (control_->CaptureActive())
        control_->stop();
}

QWidget* TForm1::dialogParent() const { return const_cast<TForm1*>(this); }

void TForm1::showServerNotice(const QString& text) { dialogs().notice(this, text); }

// ---- CaptureHost -------------------------------------------------------

void TForm1::openCapturePicker()
{
    zarnel::openCapturePicker(tables_->grupos(), tables_->avaliados(), search_, this);
}

void TForm1::captureCaptionChanged(const QString& caption)
{
    Capturar1->setText(caption);
    BitBtn1->setText(caption);
    // The menu item owns Alt+C; two owners would leave the key dead.
    BitBtn1->setShortcut(QKeySequence());
}

// ---- Menu and toolbar --------------------------------------------------

void TForm1::Protocolos1Click() { openProtocolCatalogue(*tables_, this); }
void TForm1::Grupos1Click() { openGroupCatalogue(*tables_, search_, this); }
void TForm1::Usuarios1Click() { openAthleteCatalogue(*tables_, search_, this); }

void TForm1::Laboratrio1Click()
{
    // On a lab's server the name is the lab's (LabName.h).
    const QString current = readLabName(tables_->store());
    const auto answer = dialogs().input(this, QStringLiteral("Confirmação de Parâmetros"),
                                        QStringLiteral("Nome do Laboratório:"), current);
    try {
        writeLabName(tables_->store(), answer.value_or(current));
    } catch (const StoreError& e) {
        dialogs().showError(this, e.text());
    }
}

void TForm1::Capturar1Click()
{
    if (!Capturar1->isEnabled())
        return;
    control_->Capturar1Click();
}

void TForm1::Grficoduranteacaptura1Click()
{
    liveGraphs_.toggle(LiveGraphKind::Ms, state_.MsMax, frameGeometry());
}

void TForm1::GrficoduranteacapturaKmH1Click()
{
    liveGraphs_.toggle(LiveGraphKind::Kmh, state_.KmhMax, frameGeometry());
}

void TForm1::Planilhadedados1Click()
{
    if (CaptureActive()) {
        dialogs().showMessage(this, QStringLiteral("Esta opção não é disponível durante a captura."));
        return;
    }
    TForm5::Services services;
    services.captureActive = [this] { return CaptureActive(); };
    services.showText = [](const QString& text, QWidget* parent) { ShowTextBox(text, parent); };
    showDataSpreadsheet(*tables_, criteria_, search_, std::move(services), this, &spreadsheet_);
}

void TForm1::PlanilhaporAvaliado1Click() { RunAndWait(QStringLiteral("plixaval")); }

void TForm1::ToolButton9Click() { RunAndWait(QStringLiteral("print")); }

void TForm1::RunAndWait(const QString& program)
{
    if (CaptureActive() || state_.TestPending) {
        dialogs().showError(this, QStringLiteral("Não é possível com a captura ativa!"));
        return;
    }
    const QString path = companionPath(companionFolder_, program);
    if (path.isEmpty())
        return; // a program that cannot be started: nothing happens
    companionRunning_ = true;
    const bool ran = runAndWait(this, path, programFolder());
    companionRunning_ = false;
    if (!ran)
        return;
    tables_->refreshAll();
    repaint();
}

void TForm1::Backup1Click()
{
    // The user's home folder: the program folder, where the dialog would
    // otherwise open, is the one folder the copy may not go to.
    const QString file = dialogs().saveFile(this, QStringLiteral("Selecione o destino do backup"), QDir::homePath(),
                                            QStringLiteral("backup.dat"), QString());
    if (file.isEmpty())
        return;
    // Refused now, while the user can still choose again, not at the close.
    if (const QString why = backupRefusal(tables_->store(), backupFolderOf(file)); !why.isEmpty()) {
        reportBackupRefusal(this, backupFolderOf(file), why);
        return;
    }
    dialogs().showMessage(this,
                          QStringLiteral("O Backup sera realizado e a seguir o programa sera automaticamente encerrado."));
    BackupFolder = backupFolderOf(file);
    BackupRequested = true;
    SairClick();
}

void TForm1::Importartabelas1Click()
{
    if (CaptureActive() || state_.TestPending) {
        dialogs().showError(this, QStringLiteral("Não é possível com a captura ativa!"));
        return;
    }
    TableImportWindow w(tables_->store().localFolder(), this);
    w.exec();
    if (w.imported()) {
        tables_->refreshAll();
        repaint();
    }
}

void TForm1::SairClick() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

bool TForm1::closeOnSignal()
{
    if (closed_)
        return true;
    // Not half-way through the start-up, whose steps still use the tables.
    if (!started_)
        return false;
    closingOnSignal_ = true;
    close();
    closingOnSignal_ = closed_;
    return closed_;
}

void TForm1::abandonOnSignal()
{
    pollTimer_->stop();
    Store::abandonAll();
    if (block_)
        block_->Destroy();
}

// ---- Activation, minimise and restore ----------------------------------

void TForm1::FormActivate()
{
    destroyAllChartWindows();
}

bool TForm1::activatedFromOwnForm() const
{
    // Qt announces the new focus window only after the activation events, so
    // the window that had the focus is still the latest one recorded.
    QWindow* before = focusNow_ == windowHandle() ? focusBefore_.data() : focusNow_.data();
    // Activation that returns from a dialog (gone by now, or a message box
    // closing) or comes from another program is not the user switching
    // between plix's windows.
    if (!before || before == windowHandle())
        return false;
    // The capture picker is a dialog shown without modality: leaving it is
    // switching between plix's windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == before) {
            const auto* d = qobject_cast<QDialog*>(w);
            return !d || !d->isModal();
        }
    return false;
}

QList<QWidget*> TForm1::captureWindows() const
{
    QList<QWidget*> list;
    if (TfrmCapturando* p = control_->progressWindow(); p && control_->CaptureActive())
        list.append(p);
    if (QWidget* concap = findFormByName(QStringLiteral("concap")))
        list.append(concap);
    return list;
}

void TForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (!started_ || closing_)
        return;
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && activatedFromOwnForm()) {
        // Qt is still telling the other windows about the change: destroy
        // them once it has finished.
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
    } else if (e->type() == QEvent::WindowStateChange) {
        const auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        if (isMinimized())
            others_.minimised();
        else if (sc->oldState() & Qt::WindowMinimized)
            others_.restored();
    }
}

// ---- Close -------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e)
{
    // Not while a companion runs: plix takes no input until it ends.
    if (companionRunning_) {
        e->ignore();
        return;
    }
    // Otherwise the window always agrees to close; everything is released once.
    e->accept();
    if (closed_ || closing_)
        return;
    closing_ = true;
    FormCloseQuery();
    closed_ = true;
    emit closed();
}

void TForm1::recordPendingAtClose()
{
    // Nobody is there to answer at a logout: the test stays journalled and
    // is resumed at the next start, not stored half nor thrown away.
    if (closingOnSignal_ && (state_.TestPending || state_.KeptForRetry))
        return;
    // A test a dead service left whole in the block: its rest is still
    // there, and the next start stores it with the tests after it.
    if (leavingLeftover() && state_.TestPending)
        return;
    BusyHold busy(state_);
    TestBuffer& t = state_.test;
    const bool pending = state_.TestPending;
    if (pending && dialogs().ask(this, QStringLiteral("Deseja salvar este teste?")) == No)
        t.TestNumber = 0;
    if (t.TestNumber != 0) {
        const int number = t.TestNumber;
        t.TestNumber += kPendingBonus;
        recorder_->recordTestOrKeep(this, TestRecorder::WhenBusy::Ask, number);
    }
    // The service may still send the rest of that test; it must not come
    // back at the next start as an evaluation of its own (the journal keeps
    // the mark).
    if (pending && !state_.KeptForRetry)
        state_.SetAside = true;
    state_.TestPending = false;
}

bool TForm1::leavingLeftover() const
{
    return poll_ && block_ && poll_->drainingLeftover() && !block_->Existed() && block_->Header()
           && loadField(block_->Header()->Count) > 0;
}

void TForm1::tellLeftoverKept()
{
    if (!leavingLeftover() || closingOnSignal_)
        return;
    dialogs().showMessage(this, QStringLiteral("Ainda há %1 mensagens deixadas pelo serviço de captura (%2 testes "
                                               "completos) que não foram gravadas. Elas ficam guardadas e serão "
                                               "gravadas quando o programa for iniciado novamente.")
                                    .arg(loadField(block_->Header()->Count))
                                    .arg(endsWaiting(*block_)));
}

void TForm1::FormCloseQuery()
{
    recordPendingAtClose();
    if (poll_)
        poll_->settle();
    // The poll stops before the box: it would go on taking the leftover
    // while the box is open, and the box would count what is no longer left.
    pollTimer_->stop();
    // Unread messages keep the block (tmap leaves a block holding them).
    tellLeftoverKept();

    // The block and the criteria go; the poll does not run after this.
    poll_.reset();
    block_.reset();
    criteria_.clear();
    liveGraphs_.destroyAll();
    destroyAllChartWindows();
    destroyFormByName(QStringLiteral("concap"));

    tables_->closeAll();

    if (BackupRequested)
        backupStore(tables_->store(), BackupFolder, this);

    closeRequestedWindow();
}

void TForm1::closeRequestedWindow()
{
    if (const auto handle = windowHandleArgument(arguments_))
        requestWindowClose(*handle);
}

} // namespace zarnel
