#pragma once
// TForm1, the main window of plix: owns the tables, the capture block, the
// test buffer and the criteria list, polls the block while idle, opens every
// other window from its menu and toolbar, starts the companion programs and
// records a pending test, releases everything and makes the backup at close.
#include "CaptureControl.h"
#include "CaptureHost.h"
#include "CaptureUi.h"
#include "OtherWindows.h"
#include "RecordingFlags.h"
#include "TestBuffer.h"
#include "catalogues/SearchState.h"
#include "charts/LiveGraph.h"
#include "spreadsheet/CriteriaList.h"
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWindow;

namespace zarnel {

class CaptureJournal;
class EvaluationTables;
class IdlePoll;
class LogoPanel;
class MessageHandler;
class PollTimer;
class TestRecorder;
class tmap;

// The application title before the version is added.
inline QString applicationTitle() { return QStringLiteral("Zarnel "); }

class TForm1 : public QMainWindow, public CaptureUi, public CaptureHost {
    Q_OBJECT
public:
    // Builds the window and opens the five tables of the program folder;
    // throws StoreError when the store cannot be opened. arguments: the
    // program's command line (the first argument may name a window).
    explicit TForm1(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up steps, in order. False when the capture block could not
    // be had: a close request is then posted and nothing more is done.
    bool FormCreate();

    // Menu and toolbar handlers.
    void Protocolos1Click();
    void Grupos1Click();
    void Usuarios1Click();
    void Laboratrio1Click();
    void Capturar1Click();
    void Grficoduranteacaptura1Click();
    void GrficoduranteacapturaKmH1Click();
    void Planilhadedados1Click();
    void PlanilhaporAvaliado1Click();
    void ToolButton9Click();
    void Backup1Click();
    // Another installation's tables into the store; refused while a
    // capture is active or a test is pending.
    void Importartabelas1Click();
    void SairClick();
    // A logout or kill: closes as the close box does, but asks nothing; a
    // test still pending stays in the capture journal for the next start.
    // True once the window has closed; false while it cannot yet.
    bool closeOnSignal();
    // A signal came while a dialog is open: the program ends without
    // returning to it. Uncommitted changes are rolled back, a pending test
    // stays journalled, and the block is released as at a close.
    void abandonOnSignal();
    // The main window became the active window: every chart window goes.
    void FormActivate();
    // Starts a companion program beside plix and waits for its end;
    // refused while a capture is active or a test is pending.
    void RunAndWait(const QString& program);

    // Program-wide state.
    EvaluationTables& tables() { return *tables_; }
    CaptureState& captureState() { return state_; }
    RecordingFlags& recordingFlags() { return flags_; }
    CaptureControl& captureControl() { return *control_; }
    TestRecorder& recorder() { return *recorder_; }
    bool CaptureActive() const { return control_->CaptureActive(); }
    tmap* captureBlock() const { return block_.get(); }
    CriteriaList& criteria() { return criteria_; }
    // The word search's memory, shared by the catalogue windows and the picker.
    SearchState& search() { return search_; }
    LiveGraphs& liveGraphs() { return liveGraphs_; }
    QWidget* spreadsheet() const { return spreadsheet_; }
    bool backupRequested() const { return BackupRequested; }
    QString backupFolder() const { return BackupFolder; }
    // Where the companion programs are looked for (plix's own folder).
    void setCompanionFolder(const QString& folder) { companionFolder_ = folder; }
    QString companionFolder() const { return companionFolder_; }
    // The text of the status bar's one panel.
    QString statusText() const;
    // Whether the idle poll is running.
    bool pollRunning() const;

    // Controls, named as the window's parts.
    QAction* Capturar1 = nullptr;
    QAction* Protocolos1 = nullptr;
    QAction* Grupos1 = nullptr;
    QAction* Usuarios1 = nullptr;
    QAction* Laboratrio1 = nullptr;
    QAction* Grficoduranteacaptura1 = nullptr;
    QAction* GrficoduranteacapturaKmH1 = nullptr;
    QAction* Planilhadedados1 = nullptr;
    QAction* PlanilhaporAvaliado1 = nullptr;
    QAction* Relatorio1 = nullptr;
    QAction* Backup1 = nullptr;
    QAction* Importartabelas1 = nullptr;
    QAction* Sair = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QToolButton* ToolButton12 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QStatusBar* sb = nullptr;
    LogoPanel* logo = nullptr;

    // CaptureUi
    void setStatusText(const QString& text) override;
    void appendStatusText(const QString& text) override;
    void showLiveGraph() override;
    void refreshLiveGraphs() override;
    void showProgress(int testNumber) override;
    void recordTest() override;
    bool deferredStopPending() const override;
    void clearDeferredStop() override;
    void stopCapture() override;
    QWidget* dialogParent() const override;

    // CaptureHost
    QWidget* hostWindow() override { return this; }
    void openCapturePicker() override;
    void toggleMsGraph() override { Grficoduranteacaptura1Click(); }
    void captureCaptionChanged(const QString& caption) override;
    void captureStarted() override;
    void captureStopped() override;

signals:
    // The window has closed and released everything; the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildClientArea();
    bool pollOnce();
    void FormCloseQuery();
    void recordPendingAtClose();
    bool leavingLeftover() const;
    void tellLeftoverKept();
    void resumeFromJournal();
    void closeRequestedWindow();
    bool activatedFromOwnForm() const;
    QList<QWidget*> captureWindows() const;

    std::unique_ptr<EvaluationTables> tables_;
    std::unique_ptr<CaptureJournal> journal_;
    CaptureState state_;
    RecordingFlags flags_;
    std::unique_ptr<TestRecorder> recorder_;
    std::unique_ptr<MessageHandler> handler_;
    std::unique_ptr<tmap> block_;
    std::unique_ptr<IdlePoll> poll_;
    CaptureControl* control_ = nullptr;
    PollTimer* pollTimer_ = nullptr;
    LiveGraphs liveGraphs_;
    OtherWindows others_;
    CriteriaList criteria_;
    SearchState search_;
    QPointer<QWidget> spreadsheet_;
    bool BackupRequested = false;
    QString BackupFolder;
    QStringList arguments_;
    QString companionFolder_;
    QLabel* statusLabel_ = nullptr;
    QAction* memo1Action_ = nullptr;
    bool started_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool closingOnSignal_ = false;
    bool companionRunning_ = false;
    QPointer<QWindow> focusNow_;
    QPointer<QWindow> focusBefore_;
};

} // namespace zarnel
