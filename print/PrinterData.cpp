#include "PrinterData.h"
#include "PrintFields.h"
#include "data/DatasetError.h"
#include "data/EvaluationTables.h"
#include "data/FieldValue.h"
#include "data/KeyBlockReader.h"
#include "data/StoreRowWriter.h"
#include "data/StoredValue.h"
#include "data/QueryTable.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include "data/WorkTable.h"
#include <QDir>
#include <algorithm>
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
    if (mavalRows.isEmpty())
        return;
    // The selected evaluations are read from the store in blocks and
    // written with one statement, field by position, each value taken as
    // its S2 field takes it (Field::setValue's conversion and validation).
    QStringList cols;
    std::vector<int> stored;
    for (int i = 0; i < t.fieldCount() && i < maval_->fieldCount(); ++i) {
        if (t.field(i).calculated())
            continue;
        stored.push_back(i);
        cols << t.field(i).fieldName();
    }
    Transaction tx(s2_->store());
    StoreRowWriter insert(s2_->store(), t.tableName(), cols);
    QVariantList row(qsizetype(stored.size()));
    KeyBlockReader reader(*maval_);
    for (qsizetype from = 0; from < mavalRows.size(); from += KeyBlockReader::kBlock) {
        const qsizetype to = std::min(mavalRows.size(), from + KeyBlockReader::kBlock);
        std::vector<qint64> keys;
        for (qsizetype r = from; r < to; ++r)
            keys.push_back(maval_->keyAt(mavalRows[r])[0]);
        const auto rows = reader.read(keys);
        for (size_t r = 0; r < rows.size(); ++r) {
            // An evaluation another program removed meanwhile reads as its key alone.
            Record m(&maval_->def());
            if (rows[r].empty())
                m[maval_->def().indexOf(maval_->def().keyFields.first())] = int(keys[r]);
            else
                m = rows[r].front();
            for (size_t c = 0; c < stored.size(); ++c) {
                Field& f = t.field(stored[c]);
                QVariant v;
                if (!coerce(f.def(), m.at(stored[c]), v))
                    throw DatasetError(QStringLiteral("Invalid value for field '%1'").arg(f.fieldName()));
                if (f.onValidate)
                    f.onValidate(f, v);
                row[qsizetype(c)] = toStoredValue(f.def(), v);
            }
            insert.insert(row);
        }
    }
    tx.commit();
    t.refresh();
    // maval ends on the last selected evaluation, as after a walk over them.
    maval_->moveTo(mavalRows.last());
}

void TD::openListQuery(const QString& text)
{
    closeListQuery();
    if (text.isEmpty() || !s2_->isOpen())
        return;
    q1_ = std::make_unique<QueryTable>(s2_->store(), text, printfields::s2().fields);
    printfields::attachTotalTimeText(*q1_);
    q1_->open();
}

void TD::closeListQuery() { q1_.reset(); }

Table* TD::listQuery() const { return q1_.get(); }

} // namespace zarnel
