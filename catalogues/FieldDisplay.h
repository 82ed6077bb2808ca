#pragma once
// A read-only box bound to a field of a table's current row, showing its
// display text (display format, total-time text).
#include <QLineEdit>

namespace zarnel {

class Table;

class FieldDisplay : public QLineEdit {
    Q_OBJECT
public:
    FieldDisplay(Table& table, const QString& fieldName, QWidget* parent = nullptr);
    void reload();

private:
    Table& table_;
    int index_;
};

} // namespace zarnel
