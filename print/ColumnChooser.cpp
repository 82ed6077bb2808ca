/*
 * A fixed-size dialog for choosing a list's printed fields, their order and its sort keys, with a
 * live preview. dai_ holds every field. Ticking fields rebuilds cla_ from the ticked ones. Any
 * tick or Control+arrow move rebuilds the query text with listQueryText and hands it to the
 * owner's runQuery callback, and the grid shows the model it returns. updating_ marks changes the
 * code itself makes, so the itemChanged handlers ignore them. After Prosseguir accepts, the owner
 * reads columns(), sortKeys() and queryText().
 */
#include "ColumnChooser.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace zarnel {

namespace {
// Item data role holding the field name, kept apart from the shown label so two items with the
// same label still name different fields.
constexpr int kFieldRole = Qt::UserRole + 1;

// Eight lines shown read-only in the memo; instructionsFont sizes them to fit it.
const char* const kInstructions[] = {
    "Instruções:",
    "",
    "Selecione os campos desejados clicando nos quadradinhos",
    "ao lado do nome do campo.",
    "Coloque-os na ordem desejada clicando sobre o nome do campo",
    "e movendo-o para a posição desejada com o uso de control+seta.",
    "Selecione a ordem de classificação da mesma forma.",
    "Clique em prosseguir.",
};

// The memo's place: right of the two lists, above the buttons.
const QRect kMemoRect(432, 264, 312, 142);

// The largest sans-serif size, at most 12 pixels, at which every line of
// the instructions fits the memo's width and all of them its height.
QFont instructionsFont(const QPlainTextEdit& memo, const QStringList& lines)
{
    // Tries pixel sizes from 12 down to 8 and returns the first that fits. E.g. with a 4 px
    // document margin each side (8) and a 1 px frame (2), a size passes the width test when its
    // widest line is at most 312 - 8 - 2 - 4 = 298 px.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    const int frame = 2 * memo.frameWidth();
    const double margin = 2 * memo.document()->documentMargin();
    for (int px = 12; px >= 8; --px) {
        f.setPixelSize(px);
        const QFontMetricsF fm(f);
        double widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        // The cursor's width and rounding: a few pixels to spare.
        if (widest + margin + frame + 4 <= kMemoRect.width()
            && lines.size() * fm.lineSpacing() + margin + frame + 2 <= kMemoRect.height())
            return f;
    }
    // No size fitted: the last one tried, 8 px, is returned, and the memo's scroll bar appears for
    // what overflows.
    return f;
}
} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without system buttons; every
// widget is placed by absolute geometry in the fixed 748×473 window.
Tsellis::Tsellis(const QList<ListItem>& fields, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("sellis"));
    setWindowTitle(QStringLiteral("Seleção de Campos e Classificação para Lista"));
    setFixedSize(748, 473);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    setFont(font);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(0, 0, 748, 257);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One line per row, as the list prints it; a column is as wide as its
    // field's display width (fitPreviewColumns).
    DBGrid1->setWordWrap(false);
    DBGrid1->setTextElideMode(Qt::ElideRight);
    // Row height is the cell font's height plus 6 px, room for a single text line.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);

    auto* di = new QGroupBox(QStringLiteral("Dados a serem impressos"), this);
    di->setObjectName(QStringLiteral("di"));
    di->setGeometry(4, 262, 209, 207);
    dai_ = new QListWidget(di);
    dai_->setObjectName(QStringLiteral("dai"));
    (new QVBoxLayout(di))->addWidget(dai_);

    auto* gb = new QGroupBox(QStringLiteral("Classificar por"), this);
    gb->setObjectName(QStringLiteral("GroupBox1"));
    gb->setGeometry(217, 262, 209, 207);
    cla_ = new QListWidget(gb);
    cla_->setObjectName(QStringLiteral("cla"));
    (new QVBoxLayout(gb))->addWidget(cla_);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    QStringList lines;
    for (const char* l : kInstructions)
        lines << QString::fromUtf8(l);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setGeometry(kMemoRect);
    // The eight lines are read whole, without scrolling.
    memo->setFont(instructionsFont(*memo, lines));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Button2 = new QPushButton(QStringLiteral("Selecionar tudo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(590, 410, 150, 25);
    Button1 = new QPushButton(QStringLiteral("&Prosseguir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(590, 440, 150, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &Tsellis::Button2Click);

    // FormCreate: every field of the work table, unticked.
    for (const ListItem& f : fields)
        addItem(dai_, ListItem{f.label, f.fieldName, false});
    // itemChanged also fires for the ticks the code sets itself; updating_ keeps those from
    // rebuilding cla_ or the preview a second time.
    connect(dai_, &QListWidget::itemChanged, this, [this] {
        if (!updating_)
            daiClickCheck(true);
    });
    connect(cla_, &QListWidget::itemChanged, this, [this] {
        if (!updating_)
            daiClickCheck(false);
    });
    dai_->installEventFilter(this);
    cla_->installEventFilter(this);
}

Tsellis::~Tsellis() = default;

void Tsellis::addItem(QListWidget* list, const ListItem& item)
{
    auto* i = new QListWidgetItem(item.label, list);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    i->setCheckState(item.ticked ? Qt::Checked : Qt::Unchecked);
    // Each item stands for its own field, so namesakes ("Grupo",
    // "Observação") can each be listed and sorted.
    i->setData(kFieldRole, item.fieldName);
}

// Reads a list back in its current row order, one ListItem per row, with the field name taken from
// kFieldRole.
QList<ListItem> Tsellis::itemsOf(const QListWidget* list)
{
    QList<ListItem> out;
    for (int r = 0; r < list->count(); ++r) {
        const QListWidgetItem* i = list->item(r);
        out.append({i->text(), i->data(kFieldRole).toString(), i->checkState() == Qt::Checked});
    }
    return out;
}

QList<ListItem> Tsellis::columns() const { return itemsOf(dai_); }
QList<ListItem> Tsellis::sortKeys() const { return itemsOf(cla_); }

// With fromDai, cla_ is rebuilt from dai_'s ticked columns in dai_ order, all unticked, so earlier
// sort choices are lost: ticking A and C of A, B, C leaves cla_ as A, C with no key ticked. The
// rebuild runs under updating_ so addItem's setCheckState does not call back here. The query is
// then remade from both lists; without a runQuery callback the grid is given no model.
void Tsellis::daiClickCheck(bool fromDai)
{
    updating_ = true;
    if (fromDai) {
        cla_->clear();
        for (const ListItem& c : columns())
            if (c.ticked)
                addItem(cla_, ListItem{c.label, c.fieldName, false});
    }
    updating_ = false;
    query_ = listQueryText(columns(), sortKeys());
    QAbstractItemModel* model = runQuery ? runQuery(query_) : nullptr;
    DBGrid1->setModel(model);
    fitPreviewColumns();
    update();
}

void Tsellis::fitPreviewColumns()
{
    // Only a TableModel can name a column's field; any other model, or none, keeps the grid's
    // current widths.
    const auto* model = dynamic_cast<const TableModel*>(DBGrid1->model());
    if (!model)
        return;
    const QFontMetrics cells = DBGrid1->fontMetrics();
    const QFontMetrics titles = DBGrid1->horizontalHeader()->fontMetrics();
    const int digit = cells.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model->columnCount(); ++c) {
        const int f = model->fieldAt(c);
        // Width in characters: the field's display width capped at 60, or 10 for a column with no
        // field. E.g. a 20-character field with 7 px digits gets max(title + 16, 150) pixels.
        const int chars = f >= 0 ? std::min(model->table().field(f).displayWidth(), 60) : 10;
        const int title = titles.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        DBGrid1->setColumnWidth(c, std::max(title + 16, chars * digit + 10));
    }
}

void Tsellis::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the screen, not on the printer's window.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        // E.g. an available area of 1920×1040 at the origin and a 750×500 frame put the dialog at
        // (585, 270).
        move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
    }
}

void Tsellis::Button2Click()
{
    // The button's caption holds the state: after each click it offers the opposite of what the
    // click did.
    const bool tick = Button2->text() == QStringLiteral("Selecionar tudo");
    Button2->setText(tick ? QStringLiteral("Limpar seleção") : QStringLiteral("Selecionar tudo"));
    // Ticks are set under updating_ so cla_ and the preview are rebuilt once, after the loop, not
    // once per item.
    updating_ = true;
    for (int r = 0; r < dai_->count(); ++r)
        dai_->item(r)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
    daiClickCheck(true);
}

bool Tsellis::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == dai_ || o == cla_))
        return claKeyDown(static_cast<QListWidget*>(o), static_cast<QKeyEvent*>(e));
    return QDialog::eventFilter(o, e);
}

bool Tsellis::claKeyDown(QListWidget* list, QKeyEvent* e)
{
    // Anything but Control+Up or Control+Down is left to the list, so plain arrows still move the
    // current row.
    if (!(e->modifiers() & Qt::ControlModifier) || (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down))
        return false;
    QListWidgetItem* item = list->currentItem();
    // From here on the key is consumed even when nothing moves, so the list does not also move its
    // current row.
    if (!item || !item->isSelected())
        return true;
    const int row = list->row(item);
    const int to = e->key() == Qt::Key_Up ? row - 1 : row + 1;
    if (to < 0 || to >= list->count())
        return true;
    updating_ = true;
    // The item is taken out and reinserted under updating_, then made current and selected again,
    // so repeated Control+arrow keeps moving the same item.
    QListWidgetItem* taken = list->takeItem(row);
    list->insertItem(to, taken);
    list->setCurrentItem(taken);
    taken->setSelected(true);
    updating_ = false;
    // A move in dai reorders the columns and keeps cla as it is.
    daiClickCheck(false);
    return true;
}

} // namespace zarnel
