/*
 * Builds a modal tool dialog from a CatalogueLayout: a fixed-width panel of command buttons beside
 * a read-only grid over one table. Every command runs through guarded. Insert and edit go to the
 * record dialogs, find and find-next go to the word search through one shared SearchState, and
 * delete asks first. The grid's keys reach the same commands through DBGrid1KeyDown, which the
 * grid calls through its onKey hook. The table's current row is the state all of them act on.
 */
#include "CatalogueWindow.h"
#include "Fonts.h"
#include "PanelButton.h"
#include "RecordDialog.h"
#include "RecordSearch.h"
#include "WindowPlacement.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace zarnel {

CatalogueWindow::CatalogueWindow(Table& table, SearchState& search, const CatalogueLayout& layout, QWidget* parent)
    : QDialog(parent), table_(table), search_(search), layout_(layout)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(layout.caption);
    setFont(courierNewFont(11));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(102);
    auto* buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->setSpacing(3);
    struct Command {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap picture;
        void (CatalogueWindow::*slot)();
    };
    // Each entry gives an object name, a caption whose & marks the mnemonic, a standard icon and
    // the member function that clicked is connected to. The array order is the order of the
    // buttons from the top.
    const Command commands[] = {
        {"btInserir", "&Inserir", QStyle::SP_FileIcon, &CatalogueWindow::insertClick},
        {"btEditar", "&Editar", QStyle::SP_FileDialogDetailedView, &CatalogueWindow::editClick},
        {"btExcluir", "&Excluir", QStyle::SP_TrashIcon, &CatalogueWindow::deleteClick},
        {"btLocalizar", "&Localizar", QStyle::SP_FileDialogContentsView, &CatalogueWindow::findClick},
        {"btProximo", "Localizar &Proximo", QStyle::SP_ArrowForward, &CatalogueWindow::findNextClick},
    };
    QList<QAbstractButton*> made;
    for (const Command& c : commands) {
        QToolButton* b = makePanelButton(panel, QString::fromUtf8(c.name), QString::fromUtf8(c.caption), c.picture);
        connect(b, &QToolButton::clicked, this, c.slot);
        buttons->addWidget(b);
        made << b;
    }
    // The stretch pushes Fechar to the bottom of the panel, below the five commands.
    buttons->addStretch(1);
    QToolButton* close = makePanelButton(panel, QStringLiteral("btFechar"), QStringLiteral("&Fechar"),
                                         QStyle::SP_DialogCloseButton);
    close->setFixedHeight(50);
    connect(close, &QToolButton::clicked, this, &CatalogueWindow::closeClick);
    buttons->addWidget(close);
    made << close;
    // Alt+E is "&Editar"'s; "&Excluir" keeps its caption and the Delete key.
    keepFirstMnemonics(made);
    row->addWidget(panel);

    DBGrid1 = new DBGrid(table, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumnNames(layout.columns);
    for (const auto& [field, title] : layout.titles)
        DBGrid1->setColumnTitle(field, title);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Long texts start narrower than their full width, so that most columns
    // show at once; the user can widen them.
    const int maxWidth = 24 * DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    // Each column is capped at the width of 24 'W's in the grid's font. A column already narrower
    // than that keeps its own width.
    for (int c = 0; c < DBGrid1->model().columnCount(); ++c)
        DBGrid1->setColumnWidth(c, std::min(DBGrid1->columnWidth(c), maxWidth));
    // The grid passes its key presses to DBGrid1KeyDown through this hook, and the bool it gets
    // back comes from there.
    DBGrid1->onKey = [this](QKeyEvent* e) { return DBGrid1KeyDown(e); };
    row->addWidget(DBGrid1, 1);

    // The size is fixed from the layout before centring, so centring works with the final size.
    setFixedSize(layout.clientSize);
    centreOnScreen(this);
    DBGrid1->setFocus();
}

template <class F>
void CatalogueWindow::guarded(F&& f)
{
    // Forwards to the namespace-level guarded with this window, so every command is run the same
    // way.
    zarnel::guarded(this, std::forward<F>(f));
}

void CatalogueWindow::insertClick()
{
    guarded([this] { InsertRecord(this, table_, layout_.insertCaption); });
}

void CatalogueWindow::editClick()
{
    guarded([this] { EditRecord(this, table_, layout_.editCaption); });
}

void CatalogueWindow::deleteClick()
{
    // Past the end (an empty table included) there is no row to delete.
    if (!table_.active() || table_.eof())
        return;
    // The answer is about the row shown when asking, wherever the table
    // stands once the question closes (work behind the box may move it).
    const QVariantList asked = table_.currentKey();
    // An empty key could not be found again later, so nothing is asked and nothing is deleted.
    if (asked.isEmpty() || dialogs().ask(this, QStringLiteral("Confirma a exclusão?")) != Yes)
        return;
    // asked is captured by reference, which is safe because guarded runs the lambda before
    // deleteClick returns. The row is deleted only if findKey finds that key again; a row that
    // went away meanwhile is left alone.
    guarded([this, &asked] {
        if (table_.findKey(asked))
            table_.deleteRecord();
    });
}

void CatalogueWindow::findClick()
{
    guarded([this] { FindWord(this, table_, search_); });
}

void CatalogueWindow::findNextClick()
{
    guarded([this] { FindNext(table_, search_); });
}

void CatalogueWindow::closeClick()
{
    // The close is queued, so it runs after the click handler has returned and not inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool CatalogueWindow::DBGrid1KeyDown(QKeyEvent* e)
{
    // Return, Insert, Delete and F3 always return true, even when they did nothing. Down, PageDown
    // and every other key return false.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With a closed or empty table, Return does nothing but still counts as handled.
        if (table_.active() && !table_.isEmpty())
            editClick();
        return true;
    case Qt::Key_Insert:
        insertClick();
        return true;
    case Qt::Key_Delete:
        deleteClick();
        return true;
    case Qt::Key_F3:
        // Ctrl is the only modifier that counts.
        if (e->modifiers() & Qt::ControlModifier)
            findNextClick();
        else
            findClick();
        return true;
    // next is called only when the current row is the last one, that is when recNo equals
    // recordCount − 1 (row 4 of 5, say). Either way the key returns false.
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // Moving below the last row leaves the table past its end.
        if (table_.active() && !table_.isEmpty() && table_.recNo() == table_.recordCount() - 1)
            guarded([this] { table_.next(); });
        return false;
    default:
        return false;
    }
}

} // namespace zarnel
