#pragma once
// TD, the printer's data module: the store's evaluations and splits in the
// printer's field formats (splits following the current evaluation), and
// the selection criteria.
#include "spreadsheet/CriteriaList.h"
#include <QObject>
#include <memory>

namespace zarnel {

class QueryTable;
class Store;
class Table;
class WorkTable;

class TD : public QObject {
    Q_OBJECT
public:
    // Opens zarnel.db in folder (the program folder by default). Throws
    // StoreError with a message naming the file.
    explicit TD(const QString& folder = QString(), QObject* parent = nullptr);
    ~TD() override;

    Store& store() const { return *store_; }
    Table& maval() const { return *maval_; }
    Table& saval() const { return *saval_; }
    const QString& folder() const { return folder_; }
    CriteriaList& criteria() { return criteria_; }

    // S2, the list work table ("S2.DB" in the program folder).
    WorkTable& s2() { return *s2_; }
    // Closes Q1, rebuilds S2 and copies into it the given rows of maval, in
    // that order, field by position. Throws StoreError or DatasetError.
    void fillListTable(const QList<int>& mavalRows);
    // Q1, the list query over S2: opened with the chooser's text, closed
    // with an empty one. Null while closed. Throws DatasetError.
    void openListQuery(const QString& text);
    void closeListQuery();
    Table* listQuery() const;

private:
    void DataModuleCreate();
    QString folder_;
    std::unique_ptr<Store> store_;
    CriteriaList criteria_;
    Table* maval_ = nullptr; // children of this object
    Table* saval_ = nullptr;
    std::unique_ptr<WorkTable> s2_;
    std::unique_ptr<QueryTable> q1_;
};

} // namespace zarnel
