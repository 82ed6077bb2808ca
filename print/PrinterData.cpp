/*
 * TD opens the store and builds the printer's maval and saval tables over it, with saval following
 * maval's current row. It also keeps the S2 work table and the Q1 query over it. fillListTable and
 * openListQuery both close Q1 first, because Q1 reads S2 and fillListTable rebuilds S2.
 */
#include "PrinterData.h"
#include "ListTableFill.h"
#include "PrintFields.h"
#include "data/EvaluationTables.h"
#include "data/QueryTable.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include "data/WorkTable.h"
#include <QDir>
#include "common/ProgramFolder.h"
#include "spreadsheet/CriteriaFilter.h"

namespace zarnel {

TD::TD(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? programFolder() : folder),
      store_(EvaluationTables::openStore(folder_)),
      s2_(std::make_unique<WorkTable>(QDir(folder_).filePath(QStringLiteral("S2.DB")), printfields::s2()))
{
    DataModuleCreate();
}

TD::~TD()
{
    // Tables go before the store they read.
    q1_.reset();
    s2_.reset();
    // saval_ goes before maval_, its master.
    delete saval_;
    delete maval_;
}

void TD::DataModuleCreate()
{
    maval_ = new Table(*store_, printfields::maval(), this);
    saval_ = new Table(*store_, printfields::saval(), this);
    printfields::attachTotalTimeText(*maval_);
    saval_->setMaster(maval_, QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
    // An empty criteria list accepts every evaluation.
    attachCriteriaFilter(*maval_, criteria_);
    maval_->setFiltered(true);
    maval_->open();
    saval_->open();
}

void TD::fillListTable(const QList<int>& mavalRows)
{
    closeListQuery();
    s2_->rebuild();
    Table& t = s2_->table();
    printfields::attachTotalTimeText(t);
    // With no rows, S2 stays empty and maval keeps its position.
    if (mavalRows.isEmpty())
        return;
    copyEvaluations(*maval_, t, mavalRows);
    t.refresh();
    // maval ends on the last selected evaluation, as after a walk over them.
    maval_->moveTo(mavalRows.last());
}

void TD::openListQuery(const QString& text)
{
    closeListQuery();
    // Empty text, or an S2 that is not open, leaves Q1 null.
    if (text.isEmpty() || !s2_->isOpen())
        return;
    q1_ = std::make_unique<QueryTable>(s2_->store(), text, printfields::s2().fields);
    printfields::attachTotalTimeText(*q1_);
    q1_->open();
}

void TD::closeListQuery() { q1_.reset(); }

Table* TD::listQuery() const { return q1_.get(); }

} // namespace zarnel
