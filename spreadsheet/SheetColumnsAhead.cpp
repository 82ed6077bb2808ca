/*
 * Restarts one zero-interval, single-shot timer on each reload, insert, removal or change of the
 * grid's table rows and on each move of the current cell. When the event loop next runs, the timer
 * asks the table to read ahead the averaged fields plus the criteria grid's selected field, and it
 * ignores a DatasetError.
 */
#include "SheetColumnsAhead.h"
#include "CriteriaGrid.h"
#include "SheetActions.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include <QItemSelectionModel>

namespace zarnel {

SheetColumnsAhead::SheetColumnsAhead(DBGrid& grid, CriteriaGrid& criteria, QObject* parent)
    : QObject(parent), grid_(grid), criteria_(criteria)
{
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &SheetColumnsAhead::readAhead);
    // Restarting a timer that is already running only delays it, so a burst of notices in one pass
    // of the event loop yields a single read.
    auto later = [this] { soon_.start(); };
    Table& t = grid_.table();
    connect(&t, &Table::rowsReloaded, this, later);
    connect(&t, &Table::rowsInserted, this, later);
    connect(&t, &Table::rowsRemoved, this, later);
    connect(&t, &Table::rowChanged, this, later);
    connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this, later);
    soon_.start();
}

void SheetColumnsAhead::readAhead()
{
    Table& t = grid_.table();
    std::vector<int> fields = averagedFields(t);
    if (Field* selected = t.findField(criteria_.selectedField()))
        fields.push_back(selected->index());
    try {
        t.readColumnsAhead(fields);
    } catch (const DatasetError&) {
        // Reading ahead is a help only: the action that needs the columns
        // reads them itself and names what is wrong.
    }
}

} // namespace zarnel
