#pragma once
// "Planilha de dados": browse the stored evaluations under the selection
// criteria, jump to a column's extreme, edit an evaluation, enter missing
// split metres, delete, average and compare evaluations.
#include "charts/ChartWindow.h"
#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QTimer;
class QToolButton;
class QPushButton;
class QKeyEvent;

namespace zarnel {

class CriteriaGrid;
class CriteriaList;
class DBEdit;
class DBGrid;
class EvaluationTables;
class Table;

struct SearchState;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    struct Services {
        std::function<bool()> captureActive;                     // CaptureActive of the capture period
        std::function<void(const QString&, QWidget*)> showText;  // ShowTextBox
    };

    TForm5(EvaluationTables& tables, CriteriaList& criteria, SearchState& search, Services services,
           QWidget* parent = nullptr);
    ~TForm5() override;

    DBGrid* DBGrid1 = nullptr; // evaluations
    DBGrid* DBGrid2 = nullptr; // accumulated figures
    DBGrid* DBGrid3 = nullptr; // splits
    QLineEdit* reacao = nullptr;
    QToolButton* grafcomp = nullptr;
    QToolButton* BitBtn2 = nullptr;     // "&Todos"
    QToolButton* ToolButton3 = nullptr; // "&Médias"
    QToolButton* Excluir = nullptr;
    QPushButton* BitBtn1 = nullptr;     // "&Sair"
    QTimer* Timer1 = nullptr;
    CriteriaGrid* criteriaGrid() const { return criteria_; }
    // The newest comparison window (earlier ones live on by themselves).
    Tformgvms* comparisonWindow() const;
    // Where a comparison window with this frame goes on the screen.
    QPoint comparisonPlace(const QRect& frame) const;

    // The 31 columns of the evaluation grid.
    static const QStringList& evaluationColumns();

    // Handlers.
    void grafcompClick();
    void BitBtn2Click();
    void ToolButton3Click();
    void ExcluirClick();
    void BitBtn1Click();
    void Timer1Timer();
    void FormActivate();
    bool DBGrid1KeyPress(QChar key);  // true when the character was taken
    bool DBGrid1KeyDown(int key);     // Enter opens the editor
    bool editar(int key);             // Enter on a split with 0 metres
    void DBGrid3TitleClick(const QString& savalField);
    void showReaction(int ms);        // savalAfterScroll's hook

protected:
    void done(int result) override;   // FormCloseQuery: the filter goes off
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildGrids();
    QWidget* buildResults();
    void repaintSplitGrids();
    void refused(const QString& text);

    EvaluationTables& tables_;
    Table& maval_;
    Table& saval_;
    CriteriaList& criteriaList_;
    SearchState& search_;
    Services services_;
    CriteriaGrid* criteria_ = nullptr;
    QList<DBEdit*> editableResults_;
    QPointer<Tformgvms> comparison_;
    bool activated_ = false;       // FormActivate ran for the opening
    bool leftForOwnWindow_ = false; // left for a window of ours that is not modal to this
    bool closed_ = false;
};

// Opens the spreadsheet (modal to its parent's window) and frees it; open,
// when given, points at it while it is open.
void showDataSpreadsheet(EvaluationTables& tables, CriteriaList& criteria, SearchState& search,
                         TForm5::Services services, QWidget* parent, QPointer<QWidget>* open = nullptr);

} // namespace zarnel
