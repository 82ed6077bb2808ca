#pragma once
// "Importar tabelas de outra instalação": a folder of another
// installation's five tables, a dry run that shows what would come in, the
// import itself with a progress bar and "Cancelar", and the report. The
// work runs in a thread of its own over a connection of its own to the
// station's store, so the window answers while a lab's years come in.
#include "TableImport.h"
#include <QDialog>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zarnel {

class TableImportWindow : public QDialog {
    Q_OBJECT
public:
    // storeFolder: the station's data folder; its store (file or server,
    // as the settings name it) takes the rows.
    explicit TableImportWindow(const QString& storeFolder, QWidget* parent = nullptr);
    // A run still going is cancelled and awaited: nothing of it is kept.
    ~TableImportWindow() override;

    static QString caption() { return QStringLiteral("Importar tabelas de outra instalação"); }

    bool running() const { return worker_ != nullptr; }
    // Whether an import was committed while the window was open.
    bool imported() const { return imported_; }
    const std::optional<ImportReport>& lastReport() const { return report_; }
    // Tests: called in the worker thread at every progress step it reports.
    void setWorkerHook(std::function<void(qint64 done, qint64 total)> hook) { hook_ = std::move(hook); }

    QLineEdit* Pasta = nullptr;
    QPushButton* Procurar = nullptr;
    QPushButton* Simular = nullptr;
    QPushButton* Importar = nullptr;
    QProgressBar* Progresso = nullptr;
    QPushButton* Cancelar = nullptr;
    QLabel* Situacao = nullptr;
    QPlainTextEdit* Relatorio = nullptr;
    QPushButton* Fechar = nullptr;

    void ProcurarClick();
    void SimularClick();
    void ImportarClick();
    void CancelarClick();

signals:
    // A run ended and its report is shown.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void start(bool dryRun, ClashChoice clashes);
    void ended();
    void showProgress(qint64 done, qint64 total);
    void enableControls();
    bool leaveWhileRunning();

    QString storeFolder_;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::atomic<int> shownPercent_{-1};
    ImportOptions options_;
    QString folder_;
    std::optional<ImportReport> result_; // written by the worker before it ends
    std::optional<ImportReport> report_;
    std::function<void(qint64, qint64)> hook_;
    bool imported_ = false;
    bool closeWhenEnded_ = false;
};

} // namespace zarnel
