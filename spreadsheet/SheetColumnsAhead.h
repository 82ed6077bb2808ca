#pragma once
// Keeps the columns the spreadsheet's actions walk read ahead: the seven
// averaged fields and the selected column's, read in the background when
// the window opens, when another column is selected and after every change
// of the rows, so that "<", ">", "&Médias" and a criterion on a large store
// find them in memory.
#include <QObject>
#include <QTimer>

namespace zarnel {

class CriteriaGrid;
class DBGrid;
class Table;

class SheetColumnsAhead : public QObject {
    Q_OBJECT
public:
    SheetColumnsAhead(DBGrid& grid, CriteriaGrid& criteria, QObject* parent);

private:
    void readAhead();
    DBGrid& grid_;
    CriteriaGrid& criteria_;
    QTimer soon_; // many notices of one change start one read
};

} // namespace zarnel
