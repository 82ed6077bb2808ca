#pragma once
// The selection criteria on an evaluation grid: a title click opens the
// criterion dialog, "/" and "?" remove or take a criterion from the current
// cell, and the columns that carry a criterion are painted aqua (the first
// column too whenever any criterion is set). Shared by the spreadsheet and
// the printer's window.
#include "CriteriaList.h"
#include <QColor>
#include <QObject>
#include <functional>
#include <optional>

namespace zarnel {

class DBGrid;
class TForm7;

class CriteriaGrid : public QObject {
    Q_OBJECT
public:
    static QColor aqua() { return QColor(0, 255, 255); }

    // ignoreTitleClick, when set and true, makes a title click do nothing
    // (the spreadsheet passes the capture state).
    CriteriaGrid(DBGrid& grid, CriteriaList& criteria, std::function<bool()> ignoreTitleClick = {});

    CriteriaList& criteria() const { return criteria_; }

    // DBGrid1TitleClick: the criterion dialog for the clicked column's field.
    void DBGrid1TitleClick(int column);
    // "/": removes the selected column's criterion.
    void removeSelectedCriterion();
    // "?": operator 0 with the current cell's display text.
    void criterionFromCurrentCell();
    // "&Todos": no criteria at all.
    void clearCriteria();

    // DBGrid1DrawColumnCell: aqua or the column's default colour.
    std::optional<QColor> DBGrid1DrawColumnCell(int column) const;

    // The field of the grid's selected column ("" when none).
    QString selectedField() const;
    int selectedColumn() const { return column_; }
    void selectColumn(int column);

    // Runs the dialog modally; replaceable so a caller can place it.
    std::function<int(TForm7&)> runDialog;

signals:
    // After every change of the list and the refresh that follows it.
    void criteriaChanged();

private:
    void refresh();
    QString fieldOfColumn(int column) const;

    DBGrid& grid_;
    CriteriaList& criteria_;
    std::function<bool()> ignoreTitleClick_;
    int column_ = 0;
};

} // namespace zarnel
