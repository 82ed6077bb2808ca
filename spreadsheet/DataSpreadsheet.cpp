/*
 * Implements the data spreadsheet: an evaluation grid over maval_, filtered by the shared
 * CriteriaList; the splits table saval_ shown in two grids; and a results panel bound to the
 * current evaluation. The constructor clears the criteria, installs and turns on the filter, marks
 * Ms as the plotted quantity, builds the widgets and starts a half-second timer. That timer
 * disables the toolbar while capture is active. Handlers run table work through guarded, so a
 * DatasetError or StoreError becomes an error box. done() switches the filter off and drops the
 * reaction hook exactly once; the destructor does the same when done() never ran.
 */
#include "DataSpreadsheet.h"
#include "CriteriaFilter.h"
#include "CriteriaGrid.h"
#include "SheetActions.h"
#include "CriteriaColumnsAhead.h"
#include "SplitEditing.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/FieldDisplay.h"
#include "catalogues/Fonts.h"
#include "catalogues/ReactionText.h"
#include "charts/ChartWindow.h"
#include "charts/ComparisonGraph.h"
#include "common/ClearPlacement.h"
#include "common/ColumnsInView.h"
#include "common/Dialogs.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/EvaluationTables.h"
#include "data/Field.h"
#include "data/Metrics.h"
#include "data/Store.h"
#include "data/TableRules.h"
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarnel {

namespace {
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
// Shown when a key on the evaluation grid is refused while capture is active.
const char* const kCaptureRefusal = "Esta operação não é possível quando a captura está ativa!";

// The widget always turns bold. An invalid QColor (the default) leaves the palette alone. Text and
// WindowText are both set, so edit boxes and labels take the colour alike.
void boldColour(QWidget* w, const QColor& c)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    if (c.isValid()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    }
}

// An editable result: the display text (its format) while it does not have
// the focus, the plain value while the user edits it.
class ResultEdit : public DBEdit {
public:
    // A move to another row, a change to the row or a change of table state shows the display text
    // again.
    ResultEdit(Table& table, const QString& field, QWidget* parent) : DBEdit(table, field, parent), table_(table)
    {
        for (auto signal : {&Table::currentChanged, &Table::rowChanged})
            connect(&table, signal, this, &ResultEdit::showDisplay);
        connect(&table, &Table::stateChanged, this, &ResultEdit::showDisplay);
        showDisplay();
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // On entry the box shows the plain value from asString, so the user edits the number, not
        // its formatted text. setModified(false) keeps merely entering the box from counting as an
        // edit.
        setText(this->field().asString());
        setModified(false);
        DBEdit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        DBEdit::focusOutEvent(e);
        // The display text returns only after the base class has finished handling the focus loss.
        showDisplay();
    }

private:
    void showDisplay()
    {
        // Skipped while the user is editing, so a row signal cannot overwrite what is being typed.
        // Also skipped while the table is not active.
        if (hasFocus() || !table_.active())
            return;
        setText(this->field().displayText());
        setModified(false);
        // The cursor goes to 0, so the start of a long display text is what shows.
        setCursorPosition(0);
    }
    Table& table_;
};

// Runs f, showing a refused table operation in the standard error box.
template <typename F>
void guarded(QWidget* parent, F&& f)
{
    // Only DatasetError and StoreError are turned into a message; any other exception passes
    // through.
    try {
        f();
    } catch (const DatasetError& e) {
        dialogs().showError(parent, e.text());
    } catch (const StoreError& e) {
        dialogs().showError(parent, e.text());
    }
}
} // namespace

const QStringList& TForm5::evaluationColumns()
{
    // The order here is the evaluation grid's column order.
    static const QStringList columns{
        "Avaliacao",        "Data",             "AvaliadoNome",       "AvaliadoNascimento", "Avaliadoidade",
        "Avaliadopesokg",   "AvaliadoApelido",  "ProtocoloD",         "Tipo",               "GrupoTemporada",
        "GrupoObservacao",  "AvaliadoN",        "ProtocoloN",         "GrupoN",             "AvaliadoModalidade",
        "AvaliadoPosicao",  "AvaliadoObservacao", "Qtdcorridas",      "Npontos",            "Distanciatotal",
        "Tempototal",       "Velocidademaxima", "Velocidademinima",   "Velocidademedia",    "Kmhmax",
        "kmhmin",           "kmhmed",           "Aceleracaomaxima",   "Aceleracaominima",   "Aceleracaomedia",
        "fadiga"};
    return columns;
}

TForm5::TForm5(EvaluationTables& tables, CriteriaList& criteria, SearchState& search, Services services,
               QWidget* parent)
    : QDialog(parent), tables_(tables), maval_(tables.maval()), saval_(tables.saval()), criteriaList_(criteria),
      search_(search), services_(std::move(services))
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Planilha de dados"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Modal to the main window only, however it is opened: the comparison
    // graphs it opens stay usable (printed, moved, closed) while it is open.
    setWindowModality(Qt::WindowModal);
    setFont(courierNewFont(11));
    resize(784, 508);

    // FormCreate.
    criteriaList_.clear();
    attachCriteriaFilter(maval_, criteriaList_);
    // The filter function is attached first, then filtering is switched on.
    maval_.setFiltered(true);
    // One graph mark, on Ms: the yellow column is the quantity plotted.
    for (int i = 0; i < saval_.fieldCount(); ++i)
        saval_.field(i).setTag(0);
    saval_.fieldByName(QStringLiteral("Ms")).setTag(1);

    buildGrids();
    new CriteriaColumnsAhead(*DBGrid1, *criteria_, averagedFields(maval_), this);
    // The hook is replaced with an empty one in done() and in the destructor, so it never calls
    // into a destroyed dialog.
    rules::setReactionHook(saval_, [this](int ms) { showReaction(ms); });

    Timer1 = new QTimer(this);
    // The capture state is polled every 500 ms.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);
    Timer1->start();
    // Run once now, so the buttons are right before the first tick.
    Timer1Timer();

    // The dialog is centred over its parent's top-level frame, using the size set by resize above.
    if (parent) {
        const QRect pg = parent->window()->frameGeometry();
        move(pg.center() - QPoint(width() / 2, height() / 2));
    }
}

TForm5::~TForm5()
{
    rules::setReactionHook(saval_, {});
    // When done() never ran, the filter is turned off here instead. A DatasetError from that is
    // swallowed, because a destructor must not throw, and the filter function is cleared all the
    // same.
    if (!closed_) {
        try {
            maval_.setFiltered(false);
        } catch (const DatasetError&) {
        }
        maval_.setFilterFunc({});
    }
}

void TForm5::buildGrids()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    DBGrid1 = new DBGrid(maval_, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnNames(evaluationColumns());
    DBGrid1->setMultiSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->setFixedHeight(193);
    // The criteria grid asks for the capture state through this lambda each time it needs it,
    // rather than keeping a copy.
    criteria_ = new CriteriaGrid(*DBGrid1, criteriaList_, [this] { return services_.captureActive(); });
    // Return or Enter goes to DBGrid1KeyDown, and a printable character to DBGrid1KeyPress. Any
    // other key returns false, so the grid handles it itself (arrows, paging).
    DBGrid1->onKey = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            return DBGrid1KeyDown(e->key());
        const QString t = e->text();
        if (!t.isEmpty() && t.at(0).isPrint())
            return DBGrid1KeyPress(t.at(0));
        return false;
    };
    top->addWidget(DBGrid1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, pp.color(QPalette::Dark)); // the workspace colour
    panel->setPalette(pp);
    panel->setFont(arialFont(11));
    auto* lower = new QHBoxLayout(panel);
    lower->setContentsMargins(4, 4, 4, 4);
    lower->setSpacing(4);

    auto splitGrid = [this](const QString& name, const QStringList& cols) {
        auto* g = new DBGrid(saval_, this);
        g->setObjectName(name);
        g->setFont(font());
        g->setColumnNames(cols);
        g->setReadOnly(true);
        // Columns whose field is tagged 1 get a yellow background. A column with no field (fieldAt
        // below 0) keeps the default.
        g->model().cellBackground = [this, g](int, int column) -> std::optional<QColor> {
            const int f = g->model().fieldAt(column);
            if (f >= 0 && saval_.field(f).tag() == 1)
                return kYellow;
            return std::nullopt;
        };
        // A title click makes that field the plotted quantity and redraws the comparison graph.
        g->onTitleClick = [this](int, int field) {
            if (field >= 0)
                DBGrid3TitleClick(saval_.field(field).fieldName());
        };
        g->fitColumns();
        // Every column shows at the window's size, none behind a sideways
        // scroll bar: they narrow in proportion to their display widths.
        new ColumnsInView(g, columnWidths(g), 0);
        return g;
    };
    auto* dados = new QGroupBox(QStringLiteral("Dados do Teste"), panel);
    dados->setObjectName(QStringLiteral("GroupBox1"));
    DBGrid3 = splitGrid(QStringLiteral("DBGrid3"),
                        {"Sequencia", "Metros", "Milisegundos", "Ms", "Kmh", "Aceleracao"});
    // Enter on the splits grid goes to editar, which enters missing split metres.
    DBGrid3->onKey = [this](QKeyEvent* e) { return editar(e->key()); };
    (new QVBoxLayout(dados))->addWidget(DBGrid3);
    auto* acumulados = new QGroupBox(QStringLiteral("Acumulados"), panel);
    acumulados->setObjectName(QStringLiteral("GroupBox2"));
    DBGrid2 = splitGrid(QStringLiteral("DBGrid2"),
                        {"Metrosacm", "Milisegundosacm", "Msacm", "Kmhacm", "Aceleracaoacm"});
    (new QVBoxLayout(acumulados))->addWidget(DBGrid2);
    for (QGroupBox* b : {dados, acumulados})
        b->layout()->setContentsMargins(2, 2, 2, 2);
    // Test data and accumulated figures share the width 6:5. The results panel takes only its
    // natural width.
    lower->addWidget(dados, 6);
    lower->addWidget(acumulados, 5);
    lower->addWidget(buildResults(), 0);
    top->addWidget(panel, 1);
}

QWidget* TForm5::buildResults()
{
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);

    auto* results = new QGroupBox(QStringLiteral("Resultados"), right);
    results->setObjectName(QStringLiteral("Resultados"));
    results->setFont(courierNewFont(11));
    auto* rg = new QGridLayout(results);
    rg->setContentsMargins(4, 2, 4, 4);
    rg->setHorizontalSpacing(6);
    rg->setVerticalSpacing(1);
    // Each result box is ten digit widths wide plus 10 pixels.
    const int boxWidth = 10 * QFontMetrics(results->font()).horizontalAdvance(QLatin1Char('0')) + 10;
    struct Result {
        const char* label;
        const char* field; // empty: the reaction-time box
        QColor colour;
        bool editable;
    };
    // The 15 entries are laid out three to a row: entry i goes to row i/3, column i%3. For
    // example, entry 7, "Km/H Max", lands in row 2, column 1.
    const Result all[] = {
        {"N Corridas", "Qtdcorridas", {}, false},      {"Intervalos", "Npontos", {}, false},
        {"T.Reação(ms)", "", kRed, false},            {"Dist.Total", "Distanciatotal", {}, false},
        {"Tempo Total", "Tempototal", {}, false},      {"%Fadiga", "fadiga", {}, true},
        {"M/S Max", "Velocidademaxima", kRed, false},  {"Km/H Max", "Kmhmax", kRed, true},
        {"M/S² Max", "Aceleracaomaxima", kRed, false}, {"M/S Min", "Velocidademinima", kBlue, false},
        {"Km/H Min", "kmhmin", kBlue, true},           {"M/S² Min", "Aceleracaominima", kBlue, false},
        {"M/S Med", "Velocidademedia", kGreen, false}, {"Km/H Med", "kmhmed", kGreen, true},
        {"M/S² Med", "Aceleracaomedia", kGreen, false},
    };
    int i = 0;
    for (const Result& r : all) {
        QLineEdit* box = nullptr;
        // An empty field name marks the reaction-time box. It is read-only and is filled only by
        // showReaction.
        if (!*r.field) {
            reacao = new QLineEdit(results);
            reacao->setObjectName(QStringLiteral("reacao"));
            reacao->setReadOnly(true);
            box = reacao;
        } else if (r.editable) {
            // Editable results report their errors in the standard error box. They are listed so
            // done() can commit the one that has the focus.
            auto* e = new ResultEdit(maval_, QString::fromLatin1(r.field), results);
            e->onError = [this](const QString& text) { dialogs().showError(this, text); };
            editableResults_.append(e);
            box = e;
        } else {
            box = new FieldDisplay(maval_, QString::fromLatin1(r.field), results);
        }
        box->setFixedWidth(boxWidth);
        boldColour(box, r.colour);
        auto* cell = new QWidget(results);
        auto* cv = new QVBoxLayout(cell);
        cv->setContentsMargins(0, 0, 0, 0);
        cv->setSpacing(0);
        auto* label = new QLabel(QString::fromUtf8(r.label), cell);
        label->setBuddy(box);
        cv->addWidget(label);
        cv->addWidget(box);
        rg->addWidget(cell, i / 3, i % 3);
        ++i;
    }
    rv->addWidget(results);

    auto* bar = new QToolBar(right);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a text-only tool button that expands across the bar and is connected to the given
    // handler.
    auto button = [&](const char* name, const QString& caption, void (TForm5::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    grafcomp = button("grafcomp", QStringLiteral("&Gráfico"), &TForm5::grafcompClick);
    BitBtn2 = button("BitBtn2", QStringLiteral("&Todos"), &TForm5::BitBtn2Click);
    ToolButton3 = button("ToolButton3", QStringLiteral("&Médias"), &TForm5::ToolButton3Click);
    Excluir = button("Excluir", QStringLiteral("&Excluir"), &TForm5::ExcluirClick);
    rv->addWidget(bar);
    BitBtn1 = new QPushButton(QStringLiteral("&Sair"), right);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
    rv->addWidget(BitBtn1);
    rv->addStretch(1);
    return right;
}

Tformgvms* TForm5::comparisonWindow() const { return comparison_.data(); }

void TForm5::refused(const QString& text) { dialogs().showError(this, text); }

void TForm5::Timer1Timer()
{
    // Only the four toolbar buttons follow the capture state. "&Sair" stays usable.
    const bool enabled = !services_.captureActive();
    for (QToolButton* b : {grafcomp, BitBtn2, ToolButton3, Excluir})
        b->setEnabled(enabled);
}

void TForm5::FormActivate()
{
    // Moves to the last evaluation and back to the first, leaving the first row current. Errors
    // show as a message.
    guarded(this, [&] {
        maval_.last();
        maval_.first();
    });
}

bool TForm5::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // Coming back counts only from a window of ours that is not modal to
        // this one (a comparison graph): not from a dialog opened here, not
        // from another program.
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* now = QApplication::activeWindow();
        // True only when another of our windows is now active and no modal widget other than this
        // one is up. A comparison graph gives true. A TForm7 opened from here is modal, so it
        // gives false. Another program leaves activeWindow null, which also gives false.
        leftForOwnWindow_ = now && now != this && !(modal && modal != this);
    } else if (e->type() == QEvent::WindowActivate) {
        // FormActivate runs on the first activation and after a return from such a window, never
        // after a dialog of our own.
        if (!activated_ || leftForOwnWindow_)
            FormActivate();
        activated_ = true;
        leftForOwnWindow_ = false;
    }
    return QDialog::event(e);
}

void TForm5::keyPressEvent(QKeyEvent* e)
{
    // The window's exits are "&Sair" and closing it; Esc in a field has
    // already cancelled that field's edit.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Accepting a plain Esc keeps QDialog from rejecting the window. Esc with modifiers still
        // reaches the base class.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForm5::done(int)
{
    // closed_ makes this teardown run only once, however many times done() is reached.
    if (!closed_) {
        closed_ = true;
        Timer1->stop();
        guarded(this, [&] {
            // A pending edit in the focused result box is committed before the filter goes off. If
            // that fails, the error is shown, and the filter function and hook are still cleared
            // below.
            for (DBEdit* e : editableResults_)
                if (e->hasFocus())
                    e->commit();
            maval_.setFiltered(false);
        });
        maval_.setFilterFunc({});
        rules::setReactionHook(saval_, {});
    }
    // Whatever result was asked for, the dialog ends with Accepted.
    QDialog::done(QDialog::Accepted);
}

void TForm5::BitBtn1Click()
{
    // Queued, so close() runs after the click handler has returned.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TForm5::BitBtn2Click() { criteria_->clearCriteria(); }

bool TForm5::DBGrid1KeyPress(QChar key)
{
    // During capture, every printable key is refused with a message and consumed.
    if (services_.captureActive()) {
        refused(QString::fromUtf8(kCaptureRefusal));
        return true;
    }
    guarded(this, [&] {
        switch (key.unicode()) {
        case '/': criteria_->removeSelectedCriterion(); break;
        case '?': criteria_->criterionFromCurrentCell(); break;
        case 'T': BitBtn2Click(); break;
        case '<':
        case '>': {
            // indexOf gives -1 when the selected column is not a field of maval_. extremeAllowed
            // then refuses it.
            const int field = maval_.def().indexOf(criteria_->selectedField());
            if (!extremeAllowed(maval_, field)) {
                dialogs().showMessage(this, QString::fromUtf8(kExtremeRefusal));
                break;
            }
            // '>' jumps to the greatest value and '<' to the least.
            jumpToExtreme(maval_, field, key == QLatin1Char('>'));
            break;
        }
        default: break; // the grid is read-only: typing edits nothing
        }
    });
    // Always true, so the read-only grid never receives the character.
    return true;
}

bool TForm5::DBGrid1KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // During capture, Enter is handed back to the grid rather than refused.
    if (services_.captureActive())
        return false;
    // An empty table consumes Enter and does nothing.
    if (maval_.isEmpty())
        return true;
    guarded(this, [&] {
        // The row's key and identity are taken before the editor opens, to tell afterwards whether
        // it is still the same evaluation.
        const Table::SeenRow seen = maval_.seenRow();
        maval_.edit();
        editEvaluation(tables_, search_, this);
        // Gone or replaced while the editor was open (it said so): nothing
        // to recompute.
        if (maval_.currentKey() != seen.key || maval_.seenRow().identity != seen.identity)
            return;
        QList<metrics::Warning> warnings;
        // The split grids stop following saval_ while it is refreshed and recomputed. They are
        // re-enabled before a rethrow as well.
        saval_.disableControls();
        try {
            // The aggregates come from the splits as stored now, whatever
            // another program wrote while the editor was open.
            Transaction tx(maval_.store());
            maval_.requireSame(seen, false);
            saval_.refresh();
            warnings = metrics::recalcAggregates(maval_, saval_);
            tx.commit();
            // After the commit, the splits go back to their first row.
            saval_.first();
        } catch (...) {
            saval_.enableControls();
            throw;
        }
        saval_.enableControls();
        // Warnings appear only after the transaction has committed and the controls are live
        // again.
        for (const metrics::Warning& w : warnings)
            dialogs().message(this, w.caption, w.text, MsgIcon::Warning, Ok);
    });
    return true;
}

bool TForm5::editar(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Calls the free function zarnel::editar, not this member.
    guarded(this, [&] { zarnel::editar(maval_, saval_, this); });
    return true;
}

void TForm5::DBGrid3TitleClick(const QString& savalField)
{
    // The previous mark is cleared, so only the clicked field carries tag 1. The repaint then
    // moves the yellow column, and the graph is rebuilt for the new quantity.
    for (int i = 0; i < saval_.fieldCount(); ++i)
        saval_.field(i).setTag(0);
    saval_.fieldByName(savalField).setTag(1);
    repaintSplitGrids();
    grafcompClick();
}

void TForm5::repaintSplitGrids()
{
    for (DBGrid* g : {DBGrid2, DBGrid3})
        g->viewport()->update();
}

void TForm5::grafcompClick()
{
    const QList<int> rows = DBGrid1->selectedRowsInOrder();
    // comparisonRefusal returns an empty text when a comparison of these rows is allowed.
    const QString refusal = comparisonRefusal(services_.captureActive(), int(rows.size()));
    if (!refusal.isEmpty()) {
        refused(refusal);
        return;
    }
    // The placement callback holds only a QPointer. If the dialog is gone, the frame keeps its own
    // top-left corner.
    QPointer<TForm5> self(this);
    const FramePlace place = [self](const QRect& frame) { return self ? self->comparisonPlace(frame) : frame.topLeft(); };
    // Only the newest window is remembered. Earlier ones stay open without being tracked.
    guarded(this, [&] { comparison_ = openComparison(maval_, saval_, rows, place, this); });
}

QPoint TForm5::comparisonPlace(const QRect& frame) const
{
    // Clear of the rows (the evaluations are chosen there), the split grids'
    // titles (the quantity is chosen there) and the buttons.
    auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QList<QRect> keep{onScreen(DBGrid1), onScreen(DBGrid3->horizontalHeader()),
                            onScreen(DBGrid2->horizontalHeader()), onScreen(grafcomp->parentWidget()),
                            onScreen(BitBtn1)};
    const QScreen* s = screen();
    if (!s)
        return frame.topLeft();
    // placeClearOf is given the screen's available area, the frame size, the areas to keep clear
    // and this dialog's frame.
    return placeClearOf(s->availableGeometry(), frame.size(), keep, frameGeometry());
}

void TForm5::ToolButton3Click()
{
    QString text;
    // If averagesText throws, text stays empty and nothing is shown. showText may be unset.
    guarded(this, [&] { text = averagesText(maval_); });
    if (!text.isEmpty() && services_.showText)
        services_.showText(text, this);
}

void TForm5::ExcluirClick()
{
    if (!maval_.active() || maval_.isEmpty())
        return;
    std::optional<Table::SeenRow> seen;
    // If reading the row fails, the error is shown and nothing is asked or deleted.
    guarded(this, [&] { seen = maval_.seenRow(); });
    if (!seen)
        return;
    // The snapshot is taken before the question, so the deletion checks the evaluation that was
    // shown when the user answered.
    if (dialogs().ask(this, QStringLiteral("Deseja excluir?")) != Yes)
        return;
    guarded(this, [&] { deleteEvaluation(maval_, saval_, seen); });
}

void TForm5::showReaction(int ms)
{
    if (!reacao)
        return;
    // The reaction time is padded to the box's width using the dialog's font metrics.
    reacao->setText(padReactionText(QString::number(ms), QFontMetrics(font()), reacao->width()));
}

void showDataSpreadsheet(EvaluationTables& tables, CriteriaList& criteria, SearchState& search,
                         TForm5::Services services, QWidget* parent, QPointer<QWidget>* open)
{
    // The form lives on the stack while exec blocks. The QPointer in *open becomes null when the
    // form is destroyed at return.
    TForm5 form(tables, criteria, search, std::move(services), parent);
    if (open)
        *open = &form;
    form.exec();
}

} // namespace zarnel
