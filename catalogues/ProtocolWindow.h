#pragma once
// "Cadastro de Protocolos": the protocols, read only.
#include <QDialog>

namespace zarnel {

class Table;
class DBGrid;
class DBMemo;
class EvaluationTables;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(Table& protocolos, QWidget* parent = nullptr);
    DBGrid* grid() const { return DBGrid1; }
    DBMemo* memo() const { return DBMemo1; }

private:
    DBGrid* DBGrid1 = nullptr;
    DBMemo* DBMemo1 = nullptr;
};

// Opens the window modally over the main window's tables and frees it.
void openProtocolCatalogue(EvaluationTables& tables, QWidget* parent);

} // namespace zarnel
