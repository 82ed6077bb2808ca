#pragma once
// Keeps the columns a grid's criteria and actions walk read ahead: the
// window's own fields (the spreadsheet's seven averaged ones) and the
// selected column's, read in the background when the window opens, when
// another column is selected (a title click, before its criterion dialog
// is answered) and after every change of the rows, so that a criterion,
// "<", ">" and "&Médias" on a large store find them in memory.
#include <QObject>
#include <QTimer>
#include <vector>

namespace zarnel {

class CriteriaGrid;
class DBGrid;

class CriteriaColumnsAhead : public QObject {
    Q_OBJECT
public:
    CriteriaColumnsAhead(DBGrid& grid, CriteriaGrid& criteria, std::vector<int> alwaysWanted, QObject* parent);

private:
    void readAhead();
    DBGrid& grid_;
    CriteriaGrid& criteria_;
    std::vector<int> always_;
    bool chosen_ = false; // a cell or column was selected since the window opened
    QTimer soon_; // many notices of one change start one read
};

} // namespace zarnel
