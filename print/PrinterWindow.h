#pragma once
// TForm1, the printer's main window: the evaluations in a grid narrowed by
// the selection criteria, and the buttons for reports, lists and exports.
#include "ListReport.h"
#include "ReportPackage.h"
#include <QWidget>
#include <functional>

class QPushButton;

namespace zarnel {

class CriteriaGrid;
class DBGrid;
class TD;
class Tsellis;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(TD& data, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up steps (placement, reports folder, stub check, laboratory,
    // title); the program calls it once after construction.
    void FormCreate();

    void Button2Click(); // "&Gerar Relatórios"
    void Button4Click(); // "&Visualizar Relatórios" and "Visuali&zar Lista"
    void Button1Click(); // "Exportar &Dados"
    void Button3Click(); // "&Fechar"
    void Button5Click(); // "Gerar Lista"
    void Button7Click(); // "&Exportar Lista"
    // S2 rebuilt from the selected evaluations, then Tsellis shown.
    void PrepareListQuery();

    DBGrid& grid() const { return *DBGrid1; }
    CriteriaGrid& criteriaGrid() const { return *criteria_; }
    const QString& reportsFolder() const { return ReportsFolder; }
    const QString& laboratoryName() const { return LaboratoryName; }
    QPushButton* button(const QString& name) const;

    // How packages are started; tests replace it.
    PackageStarter starter = startPackage;
    // The viewer stub: beside the executable, where the build and the
    // installation lay it (the program folder may be ZARNEL_HOME, a data folder).
    QString stubPath = viewerStubPath();
    // How long an export runs before its progress bar shows (ms).
    int progressDelayMs = 500;
    // Shows the column chooser modally; tests replace it to tick items.
    std::function<void(Tsellis&)> runChooser;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    // sd2: the package path, "" when cancelled or replacing was refused.
    QString askPackagePath();
    // Back to the program folder after every action with a dialog.
    void restoreFolder() const;
    void writeListExport(const QString& path, const ListData& list);

    TD& td_;
    QString ReportsFolder;
    QString LaboratoryName;
    DBGrid* DBGrid1 = nullptr;
    CriteriaGrid* criteria_ = nullptr; // child of the grid
};

} // namespace zarnel
