#include "CriteriaColumnsAhead.h"
#include "CriteriaGrid.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include <QItemSelectionModel>

namespace zarnel {

CriteriaColumnsAhead::CriteriaColumnsAhead(DBGrid& grid, CriteriaGrid& criteria, std::vector<int> alwaysWanted,
                                           QObject* parent)
    : QObject(parent), grid_(grid), criteria_(criteria), always_(std::move(alwaysWanted))
{
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &CriteriaColumnsAhead::readAhead);
    auto later = [this] { soon_.start(); };
    Table& t = grid_.table();
    connect(&t, &Table::rowsReloaded, this, later);
    connect(&t, &Table::rowsInserted, this, later);
    connect(&t, &Table::rowsRemoved, this, later);
    connect(&t, &Table::rowChanged, this, later);
    connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        chosen_ = true;
        soon_.start();
    });
    soon_.start();
}

void CriteriaColumnsAhead::readAhead()
{
    Table& t = grid_.table();
    std::vector<int> fields = always_;
    // The column selected when the window opens is nobody's choice yet.
    if (Field* selected = chosen_ ? t.findField(criteria_.selectedField()) : nullptr)
        fields.push_back(selected->index());
    try {
        t.readColumnsAhead(fields);
    } catch (const DatasetError&) {
        // Reading ahead is a help only: the action that needs the columns
        // reads them itself and names what is wrong.
    }
}

} // namespace zarnel
