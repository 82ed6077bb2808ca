#pragma once
// TD, the printer's data module: the store's evaluations and splits in the
// printer's field formats (splits following the current evaluation), and
// the selection criteria.
#include "spreadsheet/CriteriaList.h"
#include <QObject>
#include <memory>

namespace zarnel {

class Store;
class Table;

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

private:
    void DataModuleCreate();
    QString folder_;
    std::unique_ptr<Store> store_;
    CriteriaList criteria_;
    Table* maval_ = nullptr; // children of this object
    Table* saval_ = nullptr;
};

} // namespace zarnel
