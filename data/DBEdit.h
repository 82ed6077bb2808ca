#pragma once
// Data-bound edit and memo: show a field of the table's current row and write
// what the user types back through the field's text conversion. An edit
// without the focus shows the field's display format ("72,50"); with the
// focus, the plain value to type over ("72,5").
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace zarnel {

class Table;
class Field;

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    DBEdit(Table& table, const QString& fieldName, QWidget* parent = nullptr);
    Field& field() const;
    void reload();
    // Writes the text into the field (putting the table in edit mode);
    // returns false and shows nothing when the field refuses it: onError
    // receives the message.
    bool commit();
    std::function<void(const QString&)> onError;
    // An upper-case edit shows the field in upper case (the stored text is
    // not changed by showing it) and turns what is typed to upper case.
    void setUpperCase(bool on);
    bool upperCase() const { return upperCase_; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override; // Esc cancels what was typed

private:
    void showValue();
    Table& table_;
    int index_;
    bool upperCase_ = false;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DBMemo(Table& table, const QString& fieldName, QWidget* parent = nullptr);
    void reload();
    bool commit();
    std::function<void(const QString&)> onError;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override; // Esc cancels what was typed

private:
    Table& table_;
    int index_;
};

} // namespace zarnel
