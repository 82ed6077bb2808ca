#pragma once
// Record dialogs built at run time from a table's fields: one labelled edit
// per field the user may type, "&Inserir"/"&Alterar" and "&Cancelar".
#include <QDialog>
#include <QPointer>

class QPushButton;
class QScrollArea;

namespace zarnel {

class Table;
class Field;

// Appends a row, lets the user fill it in, posts it (true) or discards it.
bool InsertRecord(QWidget* parent, Table& table, const QString& caption);
// Lets the user change the current row (a new row on an empty table); posts
// it (true) or undoes the changes.
bool EditRecord(QWidget* parent, Table& table, const QString& caption);

// The text of a failed post with the store's phrases in Portuguese.
QString translatePostError(const QString& text);
// Shows translatePostError(text) in a plain message box.
void ShowPostError(QWidget* parent, const QString& text);

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Insert, Edit };

    // Builds the dialog over the table's current row; the table is put in
    // insert (Insert) or edit (Edit) state first.
    RecordDialog(Table& table, const QString& caption, Kind kind, QWidget* parent = nullptr);
    // A dialog that was never run leaves no half-edited row behind.
    ~RecordDialog() override;

    // Shows the dialog modally, then posts the row on OK (true) or cancels it.
    bool run();

    Table& table() const { return table_; }
    QPushButton* btins() const { return btins_; }
    QPushButton* btcan() const { return btcan_; }

    // Exit handler of every edit: assigns the control's text to the field
    // named by the control's name without its first two letters. On a
    // refusal shows the field's message, puts the focus back and returns false.
    bool FieldEditExit(QWidget* control);

    // Client size the dialog asked for, before any scroll bar.
    QSize clientSize() const { return client_; }
    bool scrolls() const { return scrolls_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build(const QString& caption);
    QWidget* addEdit(Field& field, int& y, int wWidth, int wHeight);
    QString controlText(QWidget* control) const;
    bool isFieldEdit(QObject* o) const;
    void insertClicked();
    // Shows message, keeps the focus on control until it holds a value the
    // field takes.
    void refuse(QWidget* control, const QString& message);
    // Every field with a rule takes its present value; else the first
    // refusal is shown and false returned.
    bool fieldRulesHold();

    Table& table_;
    Kind kind_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* btins_ = nullptr;
    QPushButton* btcan_ = nullptr;
    QList<QWidget*> edits_;
    QSize client_;
    bool scrolls_ = false;
    bool closing_ = false;
    bool resolved_ = false;
    // A refused edit keeps the focus: button presses wait until it accepts.
    QPointer<QWidget> refused_;
    bool refocusPending_ = false;
};

} // namespace zarnel
