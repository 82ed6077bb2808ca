#pragma once
// The athlete viewer's window: athletes, the current athlete's evaluations,
// the splits and results of the current evaluation, the RAST page and a graph
// of one quantity for the selected evaluations.
#include "RastAnalysis.h"
#include "charts/ChartCanvas.h"
#include "data/DatasetError.h"
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QFrame;
class QVBoxLayout;

namespace zarnel {

class DBGrid;
class DBMemo;
class EvaluationTables;
class ProfilePage;
class PointerConfinement;
class RastWorkTable;
class Table;

namespace viewer {

// An observation this station may not save (a read-only role on the
// server): the edit was dropped and the text says so, once.
class ObservationDropped : public DatasetError {
public:
    using DatasetError::DatasetError;
};

// A post refused by the user: nothing is stored and nothing more is said.
class PostAborted : public DatasetError {
public:
    PostAborted() : DatasetError(QString()) {}
};

// Which grid's column the graph shows.
struct GraphColumnRef {
    enum Grid { Splits, Rast } grid = Splits;
    int column = 3; // the fourth column of the split grid: Ms
    bool operator==(const GraphColumnRef&) const = default;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Opens the tables in folder (the program folder by default). Throws
    // StoreError when the store cannot be opened.
    explicit TForm1(const QString& folder = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up steps once the window exists.
    void FormCreate();
    // A logout or kill: closes as the close box does; an edit that cannot be
    // posted is given up (the stored row stays as it was) rather than keeping
    // the program open. True once closed.
    bool closeOnSignal();

    // Handlers.
    void avalAfterScroll();
    void mavalAfterScroll();
    void mavalBeforePost();
    // Drops the edit with ObservationDropped when this station may not
    // write evaluations.
    void dropEditWithoutPermission();
    void savalAfterScroll(int milliseconds);
    void DBGrid3TitleClick(int column);
    void DBGrid4TitleClick(int column);
    void Panel5Click();
    // One idle step: keeps the graph in step with the selection.
    void ViewerIdle();

    // The parts tests and the benchmark look at.
    Table& aval() const;
    Table& maval() const;
    Table& saval() const;
    Table* trast() const;
    DBGrid* athleteGrid() const { return DBGrid1; }
    DBGrid* evaluationGrid() const { return DBGrid2; }
    DBGrid* splitGrid() const { return DBGrid3; }
    DBGrid* rastGrid() const { return DBGrid4; }
    DBMemo* observationMemo() const { return DBMemo1; }
    QLineEdit* reactionBox() const { return reacao; }
    QLineEdit* resultEdit(const QString& fieldName) const;
    QTabWidget* pages() const { return pc; }
    ProfilePage* profilePage() const { return Perfil; }
    bool rastPageVisible() const;
    QString rastLabel(int i) const; // lpmax, lpmin, lpmed, lifad
    // What the Rast page says instead of its figures ("" when it shows them).
    QString rastNotice() const;
    QGroupBox* graphBox() const { return GroupBox2; }
    QLabel* graphImage() const { return im; }
    const ChartCanvas& canvas() const { return canvas_; }
    GraphColumnRef graphColumn() const { return GraphColumn; }
    int drawCount() const { return drawCount_; }
    int idleTicks() const { return idleTicks_; }
    bool showingStoredPicture() const { return showingPicture_; }
    QColor titleColor(const DBGrid* grid, int column) const;
    const QImage& storedImage() const { return Image1; }
    PointerConfinement& pointer() const { return *pointer_; }

signals:
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildUi();
    void setUpFields();
    bool FormCloseQuery();
    void FormShow();
    void showResults();
    void rebuildRast();
    // The page's notice instead of its labels and grid, or back.
    void showRastNotice(bool on);
    void attachRastGrid();
    void titleClick(GraphColumnRef::Grid grid, int column);
    void DrawGraph(GraphColumnRef column);
    // Makes the selected row current and returns the first row to plot of
    // the graphed table (past the reaction row), or -1 when it has none.
    int positionOn(int mavalRow, Table& d, int horizontalField);
    QString bookmark(int mavalRow) const;
    void showImage(const QImage& img);
    void reportRastFailure(const QString& text);
    // The profile page: its figures follow the evaluation while it is shown,
    // and its graph takes the graph area.
    void refreshProfile();
    void pageChanged();
    void showProfileGraph();

    std::unique_ptr<EvaluationTables> tables_;
    RastWorkTable* rast_ = nullptr;      // child
    PointerConfinement* pointer_ = nullptr; // child

    QFrame* Panel1 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    DBMemo* DBMemo1 = nullptr;
    QImage Image1;
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    DBGrid* DBGrid3 = nullptr;
    QTabWidget* pc = nullptr;
    QWidget* Resultados = nullptr;
    QWidget* Rast = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* reacao = nullptr;
    QList<QPair<QString, QLineEdit*>> resultEdits_;
    QLabel* lpmax = nullptr;
    QLabel* lpmin = nullptr;
    QLabel* lpmed = nullptr;
    QLabel* lifad = nullptr;
    QLabel* massMissing_ = nullptr;
    bool rastFigures_ = false; // the page shows the current evaluation's figures
    QVBoxLayout* rastLayout_ = nullptr;
    DBGrid* DBGrid4 = nullptr;
    ProfilePage* Perfil = nullptr;
    QWidget* lastPage_ = nullptr;
    QString selectionGraphTitle_;
    QFrame* Panel3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* im = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* Panel6 = nullptr;

    GraphColumnRef GraphColumn;
    int LastSelCount = 0;
    QString LastSelFirst;
    ChartCanvas canvas_;
    QTimer idle_;
    int splitTitleRed_ = 3;  // column whose title is red, -1 none
    int rastTitleRed_ = -1;
    bool inIdle_ = false;
    bool restoringAthlete_ = false;
    bool showingPicture_ = false;
    quint64 shownGeneration_ = 0;
    int drawCount_ = 0;
    int idleTicks_ = 0;
    QString lastRastError_;
};

} // namespace viewer
} // namespace zarnel
