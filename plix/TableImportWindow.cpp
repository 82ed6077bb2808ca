/*
 * A modal dialog that imports, or only simulates importing, another installation's tables into the
 * store. start() runs importTables on a QThread with its own store connection. The worker's
 * progress callback posts percent changes back to the window and returns false once cancel_ is
 * set. When the thread finishes, ended() shows the report, and after a real import stopped on
 * clashes it offers a rerun that skips them. Closing while a run is in progress asks whether to
 * cancel, and the window closes only once the run ends.
 */
#include "TableImportWindow.h"
#include "common/Dialogs.h"
#include "common/FontNames.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarnel {

namespace {

// Problems and differences listed per table in the window; the tool's
// --json gives them all.
constexpr int kShownLines = 2000;

// Each count comes from the report's table of that name; a table missing from the report counts as
// 0.
QString summary(const ImportReport& r)
{
    auto n = [&](const char* table) {
        const TableReport* t = r.table(QString::fromLatin1(table));
        return t ? t->imported : 0;
    };
    return QStringLiteral("Importação concluída: %1 avaliação(ões) com %2 parcial(is), %3 avaliado(s), %4 grupo(s) e "
                          "%5 protocolo(s).")
        .arg(n("maval"))
        .arg(n("saval"))
        .arg(n("avaliados"))
        .arg(n("grupos"))
        .arg(n("protocolos"));
}

} // namespace

TableImportWindow::TableImportWindow(const QString& storeFolder, QWidget* parent)
    : QDialog(parent), storeFolder_(storeFolder)
{
    setObjectName(QStringLiteral("TableImportWindow"));
    setWindowTitle(caption());
    setModal(true);

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("Pasta das tabelas (protocolos.db, grupos.db, avaliados.db, maval.DB, "
                                                  "saval.db):"),
                                   this);
    Pasta = new QLineEdit(this);
    Pasta->setObjectName(QStringLiteral("Pasta"));
    folderLabel->setBuddy(Pasta);
    Procurar = new QPushButton(QStringLiteral("&Procurar..."), this);
    Procurar->setObjectName(QStringLiteral("Procurar"));
    folderRow->addWidget(Pasta, 1);
    folderRow->addWidget(Procurar);

    auto* actions = new QHBoxLayout;
    Simular = new QPushButton(QStringLiteral("&Simular importação"), this);
    Simular->setObjectName(QStringLiteral("Simular"));
    Simular->setToolTip(QStringLiteral("Lê e confere as tabelas e mostra o que seria importado; nada é gravado"));
    Importar = new QPushButton(QStringLiteral("&Importar"), this);
    Importar->setObjectName(QStringLiteral("Importar"));
    Importar->setToolTip(QStringLiteral("Importa em uma só transação: tudo o que pode ser importado, ou nada"));
    actions->addWidget(Simular);
    actions->addWidget(Importar);
    actions->addStretch(1);

    auto* progressRow = new QHBoxLayout;
    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setRange(0, 100);
    Progresso->setValue(0);
    Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    Cancelar->setObjectName(QStringLiteral("Cancelar"));
    progressRow->addWidget(Progresso, 1);
    progressRow->addWidget(Cancelar);

    Situacao = new QLabel(QStringLiteral("Escolha a pasta das tabelas da outra instalação."), this);
    Situacao->setObjectName(QStringLiteral("Situacao"));
    Situacao->setWordWrap(true);

    Relatorio = new QPlainTextEdit(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->setReadOnly(true);
    Relatorio->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(platformFontFamily(QStringLiteral("courier new")));
    mono.setPointSize(9);
    Relatorio->setFont(mono);

    auto* bottom = new QHBoxLayout;
    Fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    Fechar->setObjectName(QStringLiteral("Fechar"));
    bottom->addStretch(1);
    bottom->addWidget(Fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addLayout(actions);
    layout->addLayout(progressRow);
    layout->addWidget(Situacao);
    layout->addWidget(Relatorio, 1);
    layout->addLayout(bottom);
    resize(860, 560);

    connect(Procurar, &QPushButton::clicked, this, &TableImportWindow::ProcurarClick);
    connect(Simular, &QPushButton::clicked, this, &TableImportWindow::SimularClick);
    connect(Importar, &QPushButton::clicked, this, &TableImportWindow::ImportarClick);
    connect(Cancelar, &QPushButton::clicked, this, &TableImportWindow::CancelarClick);
    connect(Fechar, &QPushButton::clicked, this, &QDialog::close);
    connect(Pasta, &QLineEdit::textChanged, this, &TableImportWindow::enableControls);
    // Called once here so the buttons start in the empty-folder state.
    enableControls();
}

TableImportWindow::~TableImportWindow()
{
    // If the window is destroyed during a run, the worker is told to stop and joined before the
    // this it captured goes away.
    if (worker_) {
        cancel_ = true;
        worker_->wait();
        delete worker_;
    }
}

void TableImportWindow::enableControls()
{
    const bool idle = !running();
    const bool folder = !Pasta->text().trimmed().isEmpty();
    Pasta->setEnabled(idle);
    Procurar->setEnabled(idle);
    Simular->setEnabled(idle && folder);
    Importar->setEnabled(idle && folder);
    // Cancel stays disabled after one press until the run ends.
    Cancelar->setEnabled(!idle && !cancel_);
    Fechar->setEnabled(idle);
}

void TableImportWindow::ProcurarClick()
{
    const QString current = Pasta->text().trimmed();
    const QString chosen = dialogs().chooseFolder(this, QStringLiteral("Selecione a pasta das tabelas da outra instalação"),
                                                  current.isEmpty() ? QDir::homePath() : current);
    // A dismissed chooser leaves the field and the report as they were.
    if (chosen.isEmpty())
        return;
    Pasta->setText(QDir::toNativeSeparators(chosen));
    // What would come in is the first thing a user wants to see.
    SimularClick();
}

void TableImportWindow::SimularClick()
{
    // Both buttons start with clashes stopping the run; only ended() reruns with Skip.
    start(true, ClashChoice::Stop);
}

void TableImportWindow::ImportarClick()
{
    start(false, ClashChoice::Stop);
}

void TableImportWindow::CancelarClick()
{
    if (!running())
        return;
    // This only sets the flag; the worker sees it at its next progress call.
    cancel_ = true;
    Situacao->setText(QStringLiteral("Cancelando; nada será gravado..."));
    enableControls();
}

void TableImportWindow::start(bool dryRun, ClashChoice clashes)
{
    if (running())
        return;
    // Separators are turned back to '/' before the folder reaches the import code.
    folder_ = QDir::fromNativeSeparators(Pasta->text().trimmed());
    if (folder_.isEmpty())
        return;
    options_.dryRun = dryRun;
    options_.clashes = clashes;
    cancel_ = false;
    // -1 matches no percent, so the first progress call always posts an update.
    shownPercent_ = -1;
    result_.reset();
    Progresso->setValue(0);
    Situacao->setText(dryRun ? QStringLiteral("Lendo e conferindo as tabelas; nada será gravado...")
                             : QStringLiteral("Importando; o banco de dados só muda se tudo der certo..."));

    // The lambda captures copies, so the thread never reads these members while the window can
    // change them.
    const QString folder = folder_;
    const ImportOptions options = options_;
    const QString storeFolder = storeFolder_;
    worker_ = QThread::create([this, folder, options, storeFolder] {
        // This runs on the worker thread: hook_ is called there, and the window is touched only
        // through a queued call.
        const ImportProgress progress = [this](qint64 done, qint64 total) {
            if (hook_)
                hook_(done, total);
            // For example, 37 of 120 rows gives 30, and a zero total gives 0.
            const int percent = total > 0 ? int(done * 100 / total) : 0;
            // exchange posts only when the percent differs from the last one stored, keeping
            // queued updates to one per change.
            if (shownPercent_.exchange(percent) != percent)
                QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
            // Returns false once Cancel was pressed.
            return !cancel_;
        };
        try {
            // A connection of this thread's own: the windows' tables are
            // not touched until the rows are committed.
            const std::unique_ptr<Store> store = EvaluationTables::openStore(storeFolder);
            result_ = importTables(folder, *store, options, progress);
        } catch (const Error& e) {
            ImportReport r;
            r.folder = folder;
            r.outcome = ImportReport::Outcome::Refused;
            r.error = e.userText();
            result_ = r;
        }
    });
    // finished comes from the worker thread, so the call to ended() is queued onto this window's
    // thread.
    connect(worker_, &QThread::finished, this, &TableImportWindow::ended);
    worker_->start();
    enableControls();
}

void TableImportWindow::showProgress(qint64 done, qint64 total)
{
    // A queued update that arrives after ended() is dropped, so it cannot overwrite the final 100
    // or 0.
    if (running())
        Progresso->setValue(total > 0 ? int(done * 100 / total) : 0);
}

void TableImportWindow::ended()
{
    // Guards against a second call after the worker is gone.
    if (!worker_)
        return;
    // The thread has already finished, so wait() returns at once and deleting it cannot race the
    // thread.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    // The report moves to report_, so the next start's reset of result_ leaves the report on view
    // intact.
    report_ = result_;
    result_.reset();
    const ImportReport& r = *report_;
    // The bar is full only after an import or a simulation; any other outcome shows 0.
    Progresso->setValue(r.outcome == ImportReport::Outcome::Imported || r.outcome == ImportReport::Outcome::Simulated
                            ? 100
                            : 0);
    Relatorio->setPlainText(r.toText(kShownLines));
    Situacao->setText(r.outcomeText());
    enableControls();

    // The question is asked only after a real import stopped on clashes, and not when closing was
    // requested. A rerun never asks again, because its clashes setting is then Skip.
    if (r.outcome == ImportReport::Outcome::Stopped && !options_.dryRun && options_.clashes == ClashChoice::Stop
        && !closeWhenEnded_) {
        // Never overwritten: the user chooses between the others and nothing.
        const QString question = QStringLiteral("%1 linha(s) têm um número que o banco de dados já tem (%2).\n"
                                                "Importar as demais linhas e manter as que o banco já tem?\n"
                                                "(Não: nada é importado.)")
                                     .arg(r.clashCount())
                                     .arg(r.clashSummary());
        if (dialogs().ask(this, question) == Yes) {
            // Returns before runEnded, because the rerun emits it when it ends.
            start(false, ClashChoice::Skip);
            return;
        }
    } else if (r.outcome == ImportReport::Outcome::Imported) {
        imported_ = true;
        dialogs().showMessage(this, summary(r));
    } else if (r.outcome == ImportReport::Outcome::Refused) {
        dialogs().showError(this, r.error);
    }
    // Emitted for every ended run except one replaced by the Skip rerun.
    emit runEnded();
    if (closeWhenEnded_)
        close();
}

bool TableImportWindow::leaveWhileRunning()
{
    if (!running())
        return true;
    // A cancel-and-close is already under way, so the window keeps waiting.
    if (closeWhenEnded_)
        return false;
    const bool stop =
        dialogs().ask(this, QStringLiteral("A importação está em andamento. Cancelá-la? Nada será gravado.")) == Yes;
    // Ended while the question was open: its report stays in view.
    if (!running())
        return false;
    if (stop) {
        // Marks the window to close from ended() and cancels; this call still refuses the close.
        closeWhenEnded_ = true;
        CancelarClick();
    }
    return false;
}

void TableImportWindow::closeEvent(QCloseEvent* e)
{
    if (!leaveWhileRunning()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape goes through reject(), so it gets the same check as the close box.
void TableImportWindow::reject()
{
    if (leaveWhileRunning())
        QDialog::reject();
}

} // namespace zarnel
