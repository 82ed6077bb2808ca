#pragma once
// A table of the store with the platform's dataset behaviour: a current row,
// navigation in key order, edit/insert/post/cancel/delete, events, a filter
// callback, a master-detail link and suspension of bound controls.
//
// Only the keys of the visible rows are held in memory; rows are read in
// blocks around the ones asked for and kept in a bounded row cache, and
// filters and column figures read only the columns they need, so a table of
// a million evaluations opens at once and stays small.
// A table without key fields uses the database's row id as its identity.
#include "Field.h"
#include "Record.h"
#include "ColumnCache.h"
#include "RowCache.h"
#include "TableScan.h"
#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zarnel {

class Store;

enum class DataState { Inactive, Browse, Edit, Insert };

class Table : public QObject {
    Q_OBJECT
public:
    using Key = std::array<qint64, 2>;

    Table(Store& store, const TableDef& def, QObject* parent = nullptr);
    ~Table() override;

    // Reads the row with this key as the store holds it now, without moving
    // this table or touching its edit; nullopt when there is none. Calculated
    // fields are filled. Works on a closed table too.
    std::optional<Record> lookup(const QVariantList& key) const;
    std::optional<Record> lookup(int key) const { return lookup(QVariantList{key}); }
    bool readOnly() const { return !query_.isEmpty(); }

    const QString& tableName() const { return def_.name; }
    const TableDef& def() const { return def_; }
    Store& store() const { return store_; }

    // Open/close (Active).
    void open();
    void close();
    bool active() const { return state_ != DataState::Inactive; }
    DataState state() const { return state_; }

    // Navigation over the visible rows (key order, filter, detail range).
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return keys_.empty(); }
    int recordCount() const { return int(keys_.size()); }
    int recNo() const { return row_; }          // 0-based current row, -1 when empty
    void moveTo(int row);                       // clamps; posts a pending edit first
    bool findKey(const QVariantList& key);      // stays put when not found
    bool findKey(int key) { return findKey(QVariantList{key}); }
    // The key of the current row (the row id for a table without key
    // fields), for findKey later; empty when there is no current row.
    QVariantList currentKey() const;

    // Editing.
    void append();        // BeforeInsert, new row, OnNewRecord
    void edit();
    void post();          // BeforePost, validity, write; throws DatasetError
    void cancel();
    void deleteRecord();  // deletes the current row
    void deleteAll();     // deletes every visible row (a detail set at once)
    bool modified() const { return modified_; }
    // Edit, post and delete find out when another program deleted their row:
    // the row leaves the visible rows and RowGoneError names it. This checks
    // the current row now, the same way, before a write that spans tables.
    void requireStored();
    // The current row as the user sees it: its key and the store's identity
    // of the row under it (see RowIdentities.h). Taken before a question, so
    // that the answer acts on that row even when the window followed the
    // store while the question was open.
    struct SeenRow {
        QVariantList key;
        qint64 identity = -1; // -1: the store cannot tell rows apart
    };
    SeenRow seenRow() const;
    // Throws RowGoneError when the row seen was deleted, RowReplacedError
    // when another row now stands under its key; the table then shows the
    // store as it is, on that key. Inside a server transaction the row is
    // held so that it cannot be replaced before the write.
    // deleting: the texts of a delete ("já tinha sido excluída", "nada foi
    // excluído") instead of those of a write.
    void requireSame(const SeenRow& seen, bool deleting);
    // Brings the visible rows up to the store when another program committed
    // since they were read (filter re-applied, current row kept). Figures and
    // actions over the visible rows call it first; while idle the store's
    // watch does the same a few times a second.
    void followStore();

    // Fields of the current row.
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i) const { return *fields_[size_t(i)]; }
    Field& fieldByName(const QString& name) const; // throws DatasetError when unknown
    Field* findField(const QString& name) const;
    const Record& current() const { return current_; }

    // Filter callback (OnFilterRecord) with Filtered; refresh re-reads the store.
    using FilterFunc = std::function<bool(const Record&)>;
    // A new callback drops the scope of the one before.
    void setFilterFunc(FilterFunc f)
    {
        filter_ = std::move(f);
        scope_ = {};
    }
    // What the filter callback looks at as things stand, so that filtering
    // reads no more: it accepts every row (no scan at all); or the stored
    // fields it reads (the records it gets hold only those, no calculated
    // ones) and conditions the store checks first with its indexes (the
    // callback still decides each row). Without a scope it gets whole rows.
    // It may also say that the callback keeps a row exactly when each of
    // some tests holds for one field's value: over columns held in memory a
    // text or date is then judged once per distinct value and a number as a
    // number, with no record made for each row.
    struct FieldTest {
        int field = -1;
        std::function<bool(const QVariant&)> value;
        // For an integer or number field, when the test needs nothing but
        // the value as a number (an empty one as 0); else left empty.
        std::function<bool(double)> number;
    };
    struct FilterScope {
        bool everyRow = false;
        bool allFields = true;
        std::vector<int> fields;
        std::vector<StoreCondition> where;
        std::vector<FieldTest> tests; // empty: only the callback decides
    };
    void setFilterScope(std::function<FilterScope()> scope) { scope_ = std::move(scope); }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void refresh();
    // The store changed behind this table (a recording, a rollback): re-read
    // now, or when the edit in progress ends, never posting or cancelling it.
    void storeChanged();

    // Master-detail: this table shows the rows whose detailField equals the
    // master's current masterField.
    void setMaster(Table* master, const QString& masterField, const QString& detailField);
    Table* master() const { return master_; }

    // Grids stop following the table between these (nesting).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Figures of a numeric field over the visible rows (filter and detail
    // range applied; the current row as edited). Empty values do not count.
    struct ColumnStats {
        double min = 0;
        double max = 0;
        double sum = 0;
        int count = 0;
    };
    ColumnStats columnStats(int field);
    // Each visible row in row order with the values of the given fields, as
    // recordAt(row) shows them (the current row as edited), over the rows
    // the store holds now (see followStore; a row another program removed
    // in the moment between reads empty but its key). A large table that is no
    // detail is read in one pass over just those columns.
    using ColumnFunc = std::function<void(int row, const std::vector<QVariant>& values)>;
    void forEachRow(const std::vector<int>& fields, const ColumnFunc& each);
    // The same for integer and number fields taken as numbers, an empty
    // value as 0 (what QVariant::toDouble gives): a large table's columns
    // held in memory are walked without a value made for each cell.
    using NumberFunc = std::function<void(int row, const double* values)>;
    void forEachNumber(const std::vector<int>& fields, const NumberFunc& each);
    // Starts reading these integer and number fields of a table that is no
    // detail in the background (see ColumnCache::readAhead), so that the
    // figures and filters a window offers over them answer at once.
    void readColumnsAhead(const std::vector<int>& fields) const;
    bool readingColumnsAhead() const { return columnCache_.readingAhead(); }

    // Rows other than the current one (grids, filters). row in [0, recordCount).
    Record recordAt(int row) const;
    QString displayTextAt(int row, int field) const;
    Key keyAt(int row) const { return keys_[size_t(row)]; }
    // The visible rows' keys in row order, for views that compare them.
    const std::vector<Key>& visibleKeys() const { return keys_; }

    // Table events, one handler each.
    std::function<void(Table&)> beforeInsert;
    std::function<void(Table&)> onNewRecord;
    std::function<void(Table&, Record&)> onCalcFields;
    std::function<void(Table&)> beforePost;
    std::function<void(Table&)> afterPost;
    std::function<void(Table&)> afterDelete;
    std::function<void(Table&)> afterScroll;
    std::function<void(Table&)> afterCancel;
    // Called by post after beforePost, outside any transaction: takes the
    // store's write lock (Store::begin) or throws DatasetError, the edit
    // kept. The write and its read-back then run in that transaction, so a
    // window can wait for another program's lock in its own way.
    std::function<void(Table&)> beforeWrite;

    // Used by Field.
    void setFieldValue(int index, const QVariant& v);
    QString displayText(int field, const QVariant& value) const;

signals:
    // Every notice is sent after the change. While controls are disabled
    // they are collected and sent as one rowsReloaded() on enableControls().
    // A row being inserted (Insert state) shows as an extra row at the end,
    // recordCount(); its appearance and disappearance are notices too.
    void rowsReloaded();                     // the visible rows were re-read (open, close, filter, refresh, master moved)
    void rowsInserted(int first, int last);  // rows now at [first, last] are new
    void rowsRemoved(int first, int last);   // rows that were at [first, last] left
    void rowChanged(int row);                // one row's values changed
    void rowsReset();             // any of the above but rowChanged (kept for views that reset on every change)
    void currentChanged(int row); // the current row moved
    void stateChanged();

protected:
    // A read-only table over the rows of a SELECT (see QueryTable).
    Table(Store& store, const TableDef& def, const QString& select, QObject* parent);
    void setSelect(const QString& select) { query_ = select; }

private:
    void requireActive() const;
    void requireWritable() const;
    bool keyless() const { return keyIdx_.empty(); }
    QStringList keyColumns() const;
    Key keyFromQuery(const QSqlQuery& q, int firstKeyColumn) const;
    static bool isIntegerKey(const QVariant& v);
    Record readRecord(const QSqlQuery& q) const;
    void loadQueryRows();
    bool findStoredKey(const QVariantList& key);
    void requireBrowse();
    void loadKeys();
    bool scanKeys(bool scan);
    static bool judgedByTests(const FilterScope& scope, const std::vector<int>& fields);
    void loadCurrent();
    void setRow(int row, bool notify = true);
    Record fetch(const Key& k) const;
    std::optional<Record> fetchStored(const Key& k) const;
    [[noreturn]] void rowGone(int row, bool deleting);
    [[noreturn]] void rowReplaced(const Key& k, bool deleting);
    QSqlQuery& updateFor(const std::vector<int>& changedFields);
    void prefetch(int row) const;
    Key keyOf(const Record& r) const;
    QVariantList keyValues(const Key& k) const;
    void applyCalc(Record& r) const;
    void notifyReload();
    void notifyInserted(int first, int last);
    void notifyRemoved(int first, int last);
    void notifyChanged(int row);
    void notifyCurrent();
    void reloadIfPending();
    void masterScrolled();
    bool matchesDetail(const Record& r) const;
    int keyCount() const { return int(keyIdx_.size()); }
    QVariant toStored(int field, const QVariant& v) const;
    QVariant fromStored(int field, const QVariant& v) const;
    void prepare();
    Record recordAtRow(int row) const;
    QVariant masterValue() const;

    Store& store_;
    TableDef def_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<int> keyIdx_;
    std::vector<int> storedIdx_; // fields kept in the store
    DataState state_ = DataState::Inactive;
    std::vector<Key> keys_;
    QString query_;                 // read-only SELECT, empty for a stored table
    std::vector<Record> queryRows_; // its rows, in the SELECT's order
    int row_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    Record current_;
    Record original_;
    bool modified_ = false;
    FilterFunc filter_;
    std::function<FilterScope()> scope_;
    bool filtered_ = false;
    Table* master_ = nullptr;
    QString masterField_;
    int detailIdx_ = -1;
    std::vector<Table*> details_;
    bool staleDetail_ = false;
    QVariant shownMaster_;
    int disabled_ = 0;
    bool pendingReset_ = false;
    bool pendingCurrent_ = false;
    bool reloadPending_ = false;
    bool attached_ = true; // false once the store is gone
    qint64 keysVersion_ = -1;  // the store's data version the keys were read at
    qint64 editIdentity_ = -1; // the identity of the row an edit started on
    friend class Store;
    mutable RowCache cache_;
    // Keys and numeric columns of a table that is no detail, for repeated
    // filters and figures; used only while the store is unchanged.
    mutable ColumnCache columnCache_;
    // A table that is no detail reads its keys and scans for filters and
    // column figures in one statement each, in key order.
    bool scanUsable() const { return !master_ && !readOnly() && keyIdx_.size() <= 2; }
    // A detail's rows for its master's current row and the next ones, read
    // in one statement, so walking the master reads the details in blocks.
    using Group = std::vector<std::pair<Key, Record>>;
    mutable std::unordered_map<qint64, Group> groups_;
    mutable const Group* group_ = nullptr;
    mutable quint64 groupsStamp_ = 0;
    mutable std::unique_ptr<QSqlQuery> qGroups_;
    bool groupsUsable() const { return master_ && detailIdx_ >= 0 && !readOnly() && keyIdx_.size() <= 2; }
    void loadGroups(qint64 wanted) const;
    void dropGroups() const;
    const Record* groupRow(const Key& k) const;
    const Record& rowRef(int row, Record& scratch) const;
    void rowsByCache(const std::vector<int>& fields, const ColumnFunc& each) const;
    void rowsByScan(const std::vector<int>& fields, const ColumnFunc& each) const;
    bool heldColumns(const std::vector<int>& fields) const;
    mutable std::unique_ptr<QSqlQuery> qBlock_;
    mutable std::unique_ptr<QSqlQuery> qFetch_, qInsert_, qDelete_;
    // An UPDATE for each set of changed fields met so far.
    std::map<std::vector<int>, std::unique_ptr<QSqlQuery>> qUpdates_;
};

} // namespace zarnel
