/*
 * TForm1 lays out a fixed-size window with a panel of seven buttons above a read-only,
 * multi-select grid over TD's maval, whose column titles open the selection criteria. The program
 * builds the window, calls FormCreate once to place it and to find the reports folder, the stub
 * and the laboratory name, then shows it. Report and export actions read the grid's selected rows
 * and move maval to each in turn so saval follows. Every action with a dialog ends by making the
 * program folder current again, and closing always succeeds and emits closed.
 */
#include "PrinterWindow.h"
#include "DataExport.h"
#include "EvaluationReport.h"
#include "ExportError.h"
#include "PrinterData.h"
#include "common/Dialogs.h"
#include "common/FileVersion.h"
#include "common/Guard.h"
#include "common/ProgramFolder.h"
#include "data/LabName.h"
#include "data/DBGrid.h"
#include "data/OddValueBox.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriteriaColumnsAhead.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zarnel {

namespace {
// Client size in pixels; buildUi lets the window grow at most 8 pixels wider and 12 taller than
// this.
constexpr int kClientW = 782;
constexpr int kClientH = 523;
constexpr int kPanelH = 73;

// A button's object name, caption, What's This text and geometry in pixels inside the panel.
struct ButtonDef {
    const char* name;
    const char* caption;
    const char* hint;
    int x, y, w, h;
};

// Two rows of three and one tall button at the right.
constexpr ButtonDef kButtons[] = {
    {"Button2", "&Gerar Relatórios", "Gerar Relatórios para visualização", 16, 8, 169, 25},
    {"Button4", "&Visualizar Relatórios", "Visualizar os Relatórios que já foram gerados", 200, 8, 169, 25},
    {"Button1", "Exportar &Dados", "Exportar arquivo texto em formato SDF", 384, 8, 169, 25},
    {"Button5", "Gerar Lista", "Gerar Relatórios para visualização", 16, 40, 169, 25},
    {"Button6", "Visuali&zar Lista", "Visualizar os Relatórios que já foram gerados", 200, 40, 169, 25},
    {"Button7", "&Exportar Lista", "Exportar arquivo texto em formato SDF", 384, 40, 169, 25},
    {"Button3", "&Fechar", "Sair do Aplicativo", 597, 8, 169, 57},
};

// An 11-pixel monospace font; the style hint lets Qt fall back to another monospace family when
// Liberation Mono is absent.
QFont courier11()
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(11);
    return f;
}
} // namespace

// CustomizeWindowHint keeps only the hints named with it: a title bar and a close box, with no
// minimise or maximise buttons.
TForm1::TForm1(TD& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), td_(data)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Impressão de Avaliações"));
    buildUi();
    showOddValuesOver(td_.store(), this);
}

TForm1::~TForm1() = default;

void TForm1::buildUi()
{
    // Outer size held between 790 x 550 and 798 x 562 with the frame.
    setMinimumSize(kClientW, kClientH);
    setMaximumSize(kClientW + 8, kClientH + 12);
    resize(kClientW, kClientH);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(kPanelH);
    layout->addWidget(panel);
    // The panel has no layout, so each button sits at its fixed geometry; the buttons are found
    // again later by object name through button().
    for (const ButtonDef& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), panel);
        button->setObjectName(QLatin1String(b.name));
        // The hints exist but tooltips are off on this window: no tooltip.
        button->setWhatsThis(QString::fromUtf8(b.hint));
        button->setGeometry(b.x, b.y, b.w, b.h);
        button->setFont(courier11());
    }
    // Button4 and Button6 share Button4Click, the report chooser.
    connect(button(QStringLiteral("Button2")), &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(button(QStringLiteral("Button4")), &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(button(QStringLiteral("Button6")), &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(button(QStringLiteral("Button3")), &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(button(QStringLiteral("Button5")), &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(button(QStringLiteral("Button7")), &QPushButton::clicked, this, &TForm1::Button7Click);

    DBGrid1 = new DBGrid(td_.maval(), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    // The current row is not selected until the user clicks it.
    DBGrid1->clearSelection();
    DBGrid1->setFont(courier11());
    QFont titles(QStringLiteral("Liberation Sans"));
    titles.setPixelSize(11);
    DBGrid1->horizontalHeader()->setFont(titles);
    DBGrid1->fitColumns();
    // Title click: criterion dialog (no capture in print), aqua columns.
    criteria_ = new CriteriaGrid(*DBGrid1, td_.criteria());
    // A criterion's column is read while its dialog is open.
    new CriteriaColumnsAhead(*DBGrid1, *criteria_, {}, this);
    layout->addWidget(DBGrid1);
}

QPushButton* TForm1::button(const QString& name) const
{
    // Searches all descendants, so buttons inside the panel are found; an unknown name gives null.
    return findChild<QPushButton*>(name);
}

// Placement example: a 1920-pixel-wide screen and a 798-pixel frame put the left edge at (1920 −
// 798) / 2 = 561. A missing stub only queues the close, so it happens after show(), once
// app.exec() runs, and closed then quits.
void TForm1::FormCreate()
{
    // Top of the screen, centred horizontally.
    if (const QScreen* s = screen())
        move((s->geometry().width() - frameGeometry().width()) / 2, 0);

    ReportsFolder = QDir(programFolder()).filePath(QStringLiteral("relatorios"));
    // mkpath also makes missing parents and succeeds when the folder already exists; its result is
    // not checked.
    QDir().mkpath(ReportsFolder);

    // Without the viewer stub no report can be shown: close without a word.
    if (!QFileInfo::exists(stubPath))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);

    // The lab's own name on a server, the PC's setting on a file store.
    LaboratoryName = readLabName(td_.store());

    const QString title = versionTitle(QStringLiteral("Zarnel Printer"));
    // The version title replaces the application name that runPrinter set.
    QApplication::setApplicationName(title);
    setWindowTitle(title);
}

void TForm1::restoreFolder() const
{
    // Makes the folder that runPrinter set current again, whatever a dialog left behind.
    QDir::setCurrent(programFolder());
}

QString TForm1::askPackagePath()
{
    QString path = dialogs().saveFile(this, QStringLiteral("Arquivo a ser criado:"), ReportsFolder,
                                      QStringLiteral("impresso.exe"), QStringLiteral("Executável (*.exe)"));
    if (path.isEmpty())
        return QString();
    // Only a name with no suffix gains .exe: relat becomes relat.exe, while relat.txt stays as it
    // is. The existence check below therefore looks at the final name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".exe");
    // Refusing to replace returns empty, as cancelling does, so the caller writes nothing.
    if (QFileInfo::exists(path)
        && dialogs().ask(this, QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?")
                                   .arg(QFileInfo(path).fileName())) != Yes)
        return QString();
    return path;
}

void TForm1::Button2Click()
{
    if (DBGrid1->selectedRowsInOrder().isEmpty()) {
        dialogs().showMessage(this, QStringLiteral("É necessário selecionar os testes antes..."));
        restoreFolder();
        return;
    }
    const QString path = askPackagePath();
    // Taken after the file dialog: the grid may have followed another
    // program's commit while it was open, its selection with it.
    const QList<int> rows = DBGrid1->selectedRowsInOrder();
    // A cancelled dialog and a selection emptied meanwhile both end without writing.
    if (!path.isEmpty() && !rows.isEmpty()) {
        try {
            ReportPackage package(stubPath);
            package.starter = starter;
            package.BeginPackage(path);
            // BeginPackage has copied the viewer stub. Each evaluation's lines follow, and
            // FinishPackage appends the trailer and starts the package maximised through starter.
            writeReportGeometry(package);
            for (int row : rows) {
                // Moving maval makes saval follow it, so evaluationInput reads this evaluation's
                // splits; maval is left on the last selected row.
                td_.maval().moveTo(row);
                writeEvaluationReport(package, evaluationInput(td_.maval(), td_.saval()), LaboratoryName);
            }
            package.FinishPackage(path);
        } catch (...) {
            // The standard error box, in Portuguese whatever was thrown.
            reportCurrentException(this);
        }
    }
    restoreFolder();
}

void TForm1::Button4Click()
{
    const QString path = dialogs().openFile(this, QStringLiteral("Relatórios Disponíveis"), ReportsFolder,
                                            QStringLiteral("Relatórios (*.exe)"));
    // starter is a std::function and may be empty. A chosen package opens not maximised, unlike a
    // freshly written one.
    if (!path.isEmpty() && starter)
        starter(path, false);
    restoreFolder();
}

void TForm1::Button1Click()
{
    if (!DBGrid1->selectedRowsInOrder().isEmpty()) {
        QString path = dialogs().saveFile(this, QStringLiteral("Arquivo a ser criado:"), ReportsFolder, QString(),
                                          QStringLiteral("SDF (*.sdf)"));
        // After the dialog, as the grid's selection followed the store.
        const QList<int> rows = DBGrid1->selectedRowsInOrder();
        if (!path.isEmpty() && !rows.isEmpty()) {
            if (QFileInfo(path).suffix().isEmpty())
                path += QStringLiteral(".sdf");
            try {
                // A long export shows its progress and can be given up; given
                // up, it leaves no file, as a failed one does.
                QProgressDialog bar(QStringLiteral("Exportando as avaliações..."), QStringLiteral("Cancelar"), 0,
                                    int(rows.size()), this);
                bar.setWindowTitle(QStringLiteral("Exportar Dados"));
                // Window-modal, so the grid cannot be used while the export runs; the bar appears
                // only after the export has run for progressDelayMs.
                bar.setWindowModality(Qt::WindowModal);
                bar.setMinimumDuration(progressDelayMs);
                // Reaching the maximum on the last row does not reset the bar.
                bar.setAutoReset(false);
                ExportFile file(path);
                // Each progress call moves the bar to the count done and asks to stop once
                // Cancelar is pressed. The file is committed only when the export reports it ran
                // whole.
                const bool whole = writeEvaluationExport(file, td_.maval(), td_.saval(), rows,
                                                         [&bar](int done, int) {
                                                             bar.setValue(done);
                                                             return !bar.wasCanceled();
                                                         });
                if (whole)
                    file.commit();
            } catch (const ExportError& e) {
                // Only ExportError and DatasetError are shown here; other exception types leave
                // the handler.
                dialogs().showError(this, e.text());
            } catch (const DatasetError& e) {
                dialogs().showError(this, e.userText());
            }
        }
    }
    restoreFolder();
}

void TForm1::Button3Click()
{
    // Queued, so the click handler returns before the window closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // Every close is accepted, whether it comes from the close box, Fechar, a termination or a
    // missing stub. runPrinter quits the loop on closed through a queued connection.
    e->accept();
    emit closed();
}

} // namespace zarnel
