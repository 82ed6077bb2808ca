/*
 * A searchable list of catalogue entries in which the current row is the choice, known by the
 * entry number stored under Qt::UserRole. setEntries and choose both rebuild the whole list. While
 * that happens, the rebuilding_ flag silences the current-item handler, so refilling never emits
 * chosenChanged. The handler emits only when the user moves to a row with a different number.
 * After each rebuild, and on each keystroke in the search field, applyFilter hides the rows that
 * lack any typed word, comparing folded text so that case and accents make no difference.
 */
#include "CataloguePicker.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace zarnel::service {

CataloguePicker::CataloguePicker(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title, this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Pesquisar"));
    search_->setToolTip(QStringLiteral("Palavras do nome, do apelido ou o número"));
    search_->setClearButtonEnabled(true);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    title_->setBuddy(search_);
    box->addWidget(title_);
    box->addWidget(search_);
    box->addWidget(list_, 1);
    connect(search_, &QLineEdit::textChanged, this, &CataloguePicker::applyFilter);
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (rebuilding_ || !item)
            return;
        const int n = item->data(Qt::UserRole).toInt();
        if (n != chosen_) {
            chosen_ = n;
            emit chosenChanged(n);
        }
    });
}

QString CataloguePicker::folded(const QString& text)
{
    QString out;
    // NFD splits an accented letter into its base letter and a combining mark. Dropping the
    // non-spacing marks keeps only the base, so "ação" becomes "ACAO" after toUpper.
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper();
}

void CataloguePicker::setEntries(const QList<CatalogueEntry>& entries)
{
    entries_ = entries;
    rebuild();
}

void CataloguePicker::choose(int number)
{
    // Catalogue numbers start at 1: 0 is no choice.
    chosen_ = number > 0 ? number : -1;
    rebuild();
}

void CataloguePicker::rebuild()
{
    rebuilding_ = true;
    list_->clear();
    bool found = false;
    for (const CatalogueEntry& e : entries_) {
        QString text = QStringLiteral("%1 - %2").arg(e.number).arg(e.name);
        if (!e.detail.isEmpty())
            text += QStringLiteral(" (%1)").arg(e.detail);
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, e.number);
        found |= e.number == chosen_;
    }
    if (!found && chosen_ >= 0) {
        // A number kept from before that the catalogue no longer (or not yet) has.
        auto* item = new QListWidgetItem(QStringLiteral("%1 - (não cadastrado)").arg(chosen_));
        item->setData(Qt::UserRole, chosen_);
        item->setForeground(Qt::darkGray);
        list_->insertItem(0, item);
    }
    // Rows are matched by number, not by position, so the placeholder row inserted at index 0 is
    // found as well. If several rows share the number, the last one stays current. With chosen_ at
    // -1 no row matches, and the cleared list has no current row.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toInt() == chosen_)
            list_->setCurrentRow(i);
    rebuilding_ = false;
    applyFilter();
}

void CataloguePicker::applyFilter()
{
    // Each space-separated word of the query must appear somewhere in the row text. For example
    // "ana 12" matches "12 - Ana Souza". An empty query gives no words, and all_of over no words
    // is true, so every row shows.
    const QStringList words = folded(search_->text()).split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QString text = folded(item->text());
        const bool match = std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); });
        // The choice stays in sight whatever is typed.
        item->setHidden(!match && item->data(Qt::UserRole).toInt() != chosen_);
    }
    if (QListWidgetItem* current = list_->currentItem())
        list_->scrollToItem(current);
}

} // namespace zarnel::service
