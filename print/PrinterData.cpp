#include "PrinterData.h"
#include "PrintFields.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include "common/ProgramFolder.h"
#include "spreadsheet/CriteriaFilter.h"

namespace zarnel {

TD::TD(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? programFolder() : folder),
      store_(std::make_unique<Store>(EvaluationTables::fileNameIn(folder_), schema::all()))
{
    DataModuleCreate();
}

TD::~TD()
{
    // Tables go before the store they read.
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

} // namespace zarnel
