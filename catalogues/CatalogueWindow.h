#pragma once
// A catalogue window over one table: a read-only grid and a panel of
// commands that insert, edit, delete and search rows through the record
// dialogs and the word search. The athlete and group windows are two of them.
#include "SearchState.h"
#include <QDialog>
#include <QPair>
#include <QStringList>

class QKeyEvent;
class QToolButton;

namespace zarnel {

class Table;
class DBGrid;

struct CatalogueLayout {
    QString caption;
    QSize clientSize;
    QStringList columns;                      // field names, in order
    QList<QPair<QString, QString>> titles;    // field name -> the grid's own title
    QString insertCaption;                    // record dialog captions
    QString editCaption;
};

class CatalogueWindow : public QDialog {
    Q_OBJECT
public:
    CatalogueWindow(Table& table, SearchState& search, const CatalogueLayout& layout, QWidget* parent = nullptr);

    Table& table() const { return table_; }
    DBGrid* grid() const { return DBGrid1; }

    // The commands of the buttons and of the grid's keys.
    void insertClick();
    void editClick();
    void deleteClick();
    void findClick();
    void findNextClick();
    void closeClick();

protected:
    // Enter, Insert, Delete, F3 and Ctrl+F3 in the grid.
    bool DBGrid1KeyDown(QKeyEvent* e);

private:
    template <class F>
    void guarded(F&& f);

    Table& table_;
    SearchState& search_;
    CatalogueLayout layout_;
    DBGrid* DBGrid1 = nullptr;
};

} // namespace zarnel
