/*
 * Edit and memo controls bound to one field of a Table. Both reload on the table's currentChanged
 * and stateChanged signals, except while the control has the focus and holds unsaved typing. They
 * write back through commit, which puts the table in edit mode when it is browsing. Losing the
 * focus commits. Esc restores the field's value. A refused value stays as typed, and its message
 * goes to onError.
 */
#include "DBEdit.h"
#include "DatasetError.h"
#include "Table.h"
#include "common/TextFormats.h"
#include <QFocusEvent>
#include <QKeyEvent>

namespace zarnel {

DBEdit::DBEdit(Table& table, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent), table_(table), index_(table.def().indexOf(fieldName))
{
    // A field name that is not found gives index -1, and QList::value then returns a default
    // FieldDef; no max length is set unless the size is above zero.
    if (const int size = table.def().fields.value(index_).size; size > 0)
        setMaxLength(size);
    connect(&table, &Table::currentChanged, this, &DBEdit::reload);
    connect(&table, &Table::stateChanged, this, &DBEdit::reload);
    // textEdited fires only for the user's typing, not for setText, so the upper-casing below does
    // not trigger itself again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (upperCase_) {
            const int pos = cursorPosition();
            setText(upperAccents(t));
            setCursorPosition(pos);
            setModified(true); // setText clears it
        }
    });
    reload();
}

Field& DBEdit::field() const { return table_.field(index_); }

void DBEdit::setUpperCase(bool on)
{
    upperCase_ = on;
    reload();
}

void DBEdit::reload()
{
    if (index_ < 0 || !table_.active())
        return;
    // Unsaved typing in the focused edit is never overwritten by a table notice.
    if (hasFocus() && isModified())
        return;
    showValue();
}

void DBEdit::showValue()
{
    // The field's display format unless the user is typing in the edit,
    // which gets the plain value to change.
    const Field& f = table_.field(index_);
    const QString shown = hasFocus() ? f.asString() : f.displayText();
    setText(upperCase_ ? upperAccents(shown) : shown);
    setModified(false);
}

bool DBEdit::commit()
{
    if (index_ < 0 || !isModified())
        return true;
    // Taken first: entering edit mode reloads the bound controls.
    const QString typed = upperCase_ ? upperAccents(text()) : text();
    try {
        // Edit mode is entered only from Browse; an insert or an edit already under way is written
        // into as it is.
        if (table_.state() == DataState::Browse)
            table_.edit();
        table_.field(index_).setAsString(typed);
        // Shows the value as the field converted and stored it, not the raw typed text.
        showValue();
        return true;
    } catch (const DatasetError& e) {
        if (onError)
            onError(e.text());
        return false;
    }
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Text left modified by a refused commit stays as typed. Otherwise the display format is
    // swapped for the plain value, for example "72,50" becomes "72,5".
    if (index_ < 0 || !table_.active() || isModified())
        return;
    showValue();
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    // Esc is consumed only when there is typing to undo; otherwise it reaches the base class and
    // whatever handles it above.
    if (e->key() == Qt::Key_Escape && isModified() && index_ >= 0 && table_.active()) {
        showValue();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A refused value stays as typed, for the user to correct.
    if (commit() && !isModified() && !hasFocus() && index_ >= 0 && table_.active())
        showValue();
}

DBMemo::DBMemo(Table& table, const QString& fieldName, QWidget* parent)
    : QPlainTextEdit(parent), table_(table), index_(table.def().indexOf(fieldName))
{
    connect(&table, &Table::currentChanged, this, &DBMemo::reload);
    connect(&table, &Table::stateChanged, this, &DBMemo::reload);
    reload();
}

void DBMemo::reload()
{
    if (index_ < 0 || !table_.active())
        return;
    if (hasFocus() && document()->isModified())
        return;
    // A memo has no display format; it always shows the field's plain text.
    setPlainText(table_.field(index_).asString());
    document()->setModified(false);
}

bool DBMemo::commit()
{
    if (index_ < 0 || !document()->isModified())
        return true;
    const QString typed = toPlainText();
    try {
        if (table_.state() == DataState::Browse)
            table_.edit();
        table_.field(index_).setAsString(typed);
        // Re-read after the write, so the memo shows the text as the field kept it.
        setPlainText(table_.field(index_).asString());
        document()->setModified(false);
        return true;
    } catch (const DatasetError& e) {
        if (onError)
            onError(e.text());
        return false;
    }
}

void DBMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && document()->isModified() && index_ >= 0 && table_.active()) {
        setPlainText(table_.field(index_).asString());
        document()->setModified(false);
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    // A refusal leaves the typed text and the modified flag in place; the reason goes only to
    // onError.
    commit();
}

} // namespace zarnel
