/*
 * Builds the picker as one fixed-size column: a hidden top strip, the groups box, the athletes box
 * and a hidden bottom strip. Each box holds two search buttons above a DBGrid. A single
 * constructor serves two arrangements: arrangeForCapture shows both lists without strips, and
 * arrangeForChoice shows one list between the strips. Keys in either grid go through
 * DBGrid1KeyDown, which searches with the shared SearchState and accepts or rejects only when
 * modal. openCapturePicker keeps a non-modal instance named "concap", and chooseFromPicker builds
 * a second, modal one laid over it.
 */
#include "Picker.h"
#include "Fonts.h"
#include "RecordSearch.h"
#include "WindowPlacement.h"
#include "common/Dialogs.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <QTableView>
#include <algorithm>

namespace zarnel {

namespace {
// Design height of the groups box in the capture arrangement; arrangeForChoice lifts this limit
// again.
constexpr int kGroupsHeight = 225;

// Column titles elided to their section, as the cells are: the header's own
// painting centres a title wider than its section and cuts it at both ends
// ("pelido" for "Apelido").
class ElidedTitles : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_HeaderLabel) {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                // Only the title text is replaced, in a copy of the option; the base style draws
                // everything else unchanged.
                QStyleOptionHeader elided(*header);
                elided.text = header->fontMetrics.elidedText(header->text, Qt::ElideRight, header->rect.width());
                QProxyStyle::drawControl(element, &elided, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The grids keep each column as wide as its field's display width and
// scroll sideways: a whole name can always be read, the columns right of it
// stay in reach. Titles wider than their column are elided.
void showWholeColumns(QTableView* grid)
{
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without stretching, the last column keeps its own width, and spare space stays blank instead
    // of widening that column.
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    auto* titles = new ElidedTitles;
    // The header parents the style so that the style is deleted with the header; setStyle itself
    // takes no ownership.
    titles->setParent(grid->horizontalHeader());
    grid->horizontalHeader()->setStyle(titles);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Not auto-default, so Enter pressed inside the dialog never falls through to one of these
    // buttons as the default button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TForm6::TForm6(Table& grupos, Table& avaliados, SearchState& search, QWidget* parent)
    : QDialog(parent), grupos_(grupos), avaliados_(avaliados), search_(search)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("F3 - Pesquisa / F4 - Próximo)"));
    setFont(arialFont(11));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top strip starts hidden, because makeStrip hides every strip it builds; only
    // arrangeForChoice shows the strips.
    Panel1 = makeStrip(QStringLiteral("Panel1"), QStringLiteral("Button7"), QStringLiteral("Button8"));
    column->addWidget(Panel1);

    // The grid pointer is taken by reference, so each call fills DBGrid1 or DBGrid2 directly.
    auto makeBox = [this](const QString& name, const QString& title, Table& table, DBGrid*& grid,
                          const QString& gridName, const QStringList& columns, const QString& findName,
                          const QString& nextName) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(2);
        auto* strip = new QHBoxLayout;
        strip->setSpacing(2);
        QPushButton* find = makeButton(box, findName, QStringLiteral("Pesquisar"));
        QPushButton* next = makeButton(box, nextName, QStringLiteral("Pesq.Próximo"));
        strip->addWidget(find);
        strip->addWidget(next);
        v->addLayout(strip);
        grid = new DBGrid(table, box);
        grid->setObjectName(gridName);
        grid->setColumnNames(columns);
        // The number column is narrow: its title or four digits.
        const QFontMetrics fm = grid->horizontalHeader()->fontMetrics();
        // Width is the larger of the title's width and the width of "0000", plus 10 pixels. For
        // example, a 60-pixel title against 32 pixels for the digits gives 70.
        grid->setColumnWidth(0, std::max(fm.horizontalAdvance(grid->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()),
                                         fm.horizontalAdvance(QStringLiteral("0000")))
                                    + 10);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        showWholeColumns(grid);
        // The pointer lets the key handler and both search buttons of this box act on the box's
        // own table.
        Table* t = &table;
        // DBGrid1KeyDown serves both grids; the table is what tells them apart.
        grid->onKey = [this, t](QKeyEvent* e) { return DBGrid1KeyDown(*t, e); };
        v->addWidget(grid, 1);
        connect(find, &QPushButton::clicked, this, [this, t] {
            // A failed search arrives as a DatasetError and is shown as an error message rather
            // than escaping the click handler.
            try {
                FindWord(this, *t, search_);
            } catch (const DatasetError& e) {
                dialogs().showError(this, e.text());
            }
        });
        connect(next, &QPushButton::clicked, this, [this, t] {
            try {
                FindNext(*t, search_);
            } catch (const DatasetError& e) {
                dialogs().showError(this, e.text());
            }
        });
        return box;
    };
    gruposBox_ = makeBox(QStringLiteral("grupos"), QStringLiteral("Grupos"), grupos_, DBGrid1,
                         QStringLiteral("DBGrid1"),
                         {QStringLiteral("Grupo"), QStringLiteral("Temporada"), QStringLiteral("Observacao")},
                         QStringLiteral("Button1"), QStringLiteral("Button4"));
    avaliadosBox_ = makeBox(QStringLiteral("avaliados"), QStringLiteral("Avaliados"), avaliados_, DBGrid2,
                            QStringLiteral("DBGrid2"),
                            {QStringLiteral("Avaliado"), QStringLiteral("Nome"), QStringLiteral("Apelido")},
                            QStringLiteral("Button2"), QStringLiteral("Button3"));
    column->addWidget(gruposBox_);
    // Only the athletes box gets stretch here; the groups box keeps its fixed 225-pixel height.
    column->addWidget(avaliadosBox_, 1);

    Panel4 = makeStrip(QStringLiteral("Panel4"), QStringLiteral("Button5"), QStringLiteral("Button6"));
    // The filter makes a click on the bottom strip's own background accept the dialog (see
    // eventFilter).
    Panel4->installEventFilter(this);
    column->addWidget(Panel4);

    // The fixed size is the capture picker's size; chooseFromPicker replaces it with concap's size
    // when concap exists.
    setFixedSize(162, 488);
    // The constructor leaves the window in the capture arrangement, and openCapturePicker applies
    // it again.
    arrangeForCapture();
}

QWidget* TForm6::makeStrip(const QString& name, const QString& cancelName, const QString& okName)
{
    auto* strip = new QFrame(this);
    strip->setObjectName(name);
    strip->setFrameShape(QFrame::Panel);
    strip->setFrameShadow(QFrame::Raised);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(4, 4, 4, 4);
    QPushButton* cancel = makeButton(strip, cancelName, QStringLiteral("Retorna"));
    QPushButton* ok = makeButton(strip, okName, QStringLiteral("Seleciona"));
    h->addWidget(cancel);
    h->addWidget(ok);
    // "Retorna" rejects and "Seleciona" accepts. The strip itself stays hidden until
    // arrangeForChoice shows it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    strip->hide();
    return strip;
}

void TForm6::arrangeForCapture()
{
    Panel1->hide();
    Panel4->hide();
    // setFixedHeight pins both the minimum and maximum height, which arrangeForChoice must undo
    // before the box can fill the window.
    gruposBox_->setFixedHeight(kGroupsHeight);
    gruposBox_->show();
    avaliadosBox_->show();
}

void TForm6::arrangeForChoice(List list)
{
    gruposBox_->hide();
    avaliadosBox_->hide();
    // Released from its design height, the box shown fills the window.
    gruposBox_->setMinimumHeight(0);
    gruposBox_->setMaximumHeight(QWIDGETSIZE_MAX);
    // This stretch factor gives all spare height to the groups box when it is the one shown. For
    // the athletes box, the factor 1 set in the constructor already does this.
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->setStretchFactor(gruposBox_, 1);
    Panel1->show();
    Panel4->show();
    QGroupBox* shown = list == List::Groups ? gruposBox_ : avaliadosBox_;
    shown->show();
    (list == List::Groups ? DBGrid1 : DBGrid2)->setFocus();
}

// Shared key handler for both grids. F3 starts a word search and F4 continues it. Enter and Esc
// choose or cancel only when modal; beside a capture they are simply consumed. Returns true for
// every key it handles, including one whose search failed, and false for all others.
bool TForm6::DBGrid1KeyDown(Table& table, QKeyEvent* e)
{
    try {
        switch (e->key()) {
        case Qt::Key_F3:
            FindWord(this, table, search_);
            return true;
        case Qt::Key_F4:
            FindNext(table, search_);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isModal())
                accept();
            return true;
        case Qt::Key_Escape:
            if (isModal())
                reject();
            return true;
        default:
            return false;
        }
    } catch (const DatasetError& err) {
        dialogs().showError(this, err.text());
        return true;
    }
}

void TForm6::keyPressEvent(QKeyEvent* e)
{
    // Beside a capture, Esc and Enter neither hide nor choose.
    if (!isModal() && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Accepting the event skips QDialog's own handling, which would close the window on Esc or
        // press a default button on Enter.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the bottom strip itself chooses, like "Seleciona".
    if (watched == Panel4 && event->type() == QEvent::MouseButtonRelease && isModal()) {
        // Only a left-button release chooses; any other event falls through to the base filter.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* findCapturePicker()
{
    return findWindowNamed(QString::fromLatin1(kCapturePickerName));
}

TForm6* openCapturePicker(Table& grupos, Table& avaliados, SearchState& search, QWidget* owner)
{
    // Parented to owner, so as a Qt child it is also deleted with owner if the capture stop has
    // not deleted it already.
    auto* picker = new TForm6(grupos, avaliados, search, owner);
    picker->setObjectName(QString::fromLatin1(kCapturePickerName));
    picker->arrangeForCapture();
    // The window is shown before it is placed, so frameGeometry includes the window frame.
    picker->show();
    if (const QScreen* s = screenFor(picker)) {
        const QRect g = s->geometry();
        const QSize frame = picker->frameGeometry().size();
        // The right edge goes on the screen's right edge, and the window is centred vertically.
        // For example, a screen 1080 pixels high at top 0 and a frame 520 high give a top of 280.
        picker->move(g.left() + g.width() - frame.width(), g.top() + (g.height() - frame.height()) / 2);
    }
    return picker;
}

bool chooseFromPicker(TForm6::List list, Table& grupos, Table& avaliados, SearchState& search, QWidget* parent)
{
    // A fresh picker on the stack, separate from concap, so it is freed when the function returns.
    TForm6 picker(grupos, avaliados, search, parent);
    if (const QWidget* concap = findCapturePicker()) {
        // Copying concap's size and position puts the chooser exactly over it, replacing the
        // constructor's 162×488.
        picker.setFixedSize(concap->size());
        picker.move(concap->pos());
    }
    // arrangeForChoice runs after sizing and moves focus to the shown grid before exec.
    picker.arrangeForChoice(list);
    // Every exit other than accept ("Retorna", Esc, the close button) gives false.
    return picker.exec() == QDialog::Accepted;
}

} // namespace zarnel
