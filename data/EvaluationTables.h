#pragma once
// The store and its five tables, opened together with their rules attached:
// the data module every program of the suite works with.
#include "Store.h"
#include "Table.h"
#include <QObject>
#include <functional>
#include <memory>

namespace zarnel {

class EvaluationTables : public QObject {
    Q_OBJECT
public:
    // Opens the store (openStore), creating missing tables. Throws
    // StoreError. With linkDetail, saval follows maval.
    explicit EvaluationTables(const QString& folder = QString(), bool linkDetail = true,
                              QObject* parent = nullptr);
    // What a program sets on the tables (filters, openEvaluationsLater)
    // before any of them reads the store: a million evaluations are then
    // read once, as the program shows them.
    using Setup = std::function<void(EvaluationTables&)>;
    EvaluationTables(const QString& folder, bool linkDetail, const Setup& setup, QObject* parent = nullptr);
    // The store at place, whatever the environment or the settings say
    // (tools and tests name theirs on their command line).
    explicit EvaluationTables(const StorePlace& place, bool linkDetail = true, const Setup& setup = Setup(),
                              QObject* parent = nullptr);
    ~EvaluationTables() override;

    Store& store() { return *store_; }
    Table& protocolos() { return *protocolos_; }
    Table& grupos() { return *grupos_; }
    Table& avaliados() { return *avaliados_; }
    Table& maval() { openPending(); return *maval_; }
    Table& saval() { openPending(); return *saval_; }

    // From a Setup: maval and saval are not opened with the others but when
    // first asked for, or at openPending(), so a window that does not show
    // them paints before their keys are read.
    void openEvaluationsLater() { pending_ = true; }
    bool evaluationsPending() const { return pending_; }
    // Opens maval and saval when they were left for later; once. Throws
    // DatasetError as Table::open does.
    void openPending()
    {
        if (pending_)
            openEvaluations();
    }

    // Closes maval, saval, avaliados, grupos, protocolos in this order.
    void closeAll();
    // Re-reads every open table (after a companion program changed the store).
    void refreshAll();

    static QString fileNameIn(const QString& folder);
    // The store the settings name: the PostgreSQL server when ZARNEL_DATABASE
    // (environment, else settings) names one, else zarnel.db in folder (the
    // program folder by default), which is also the station's own folder for
    // its journal and work files. Throws StoreError.
    static std::unique_ptr<Store> openStore(const QString& folder);
    static std::unique_ptr<Store> openStore(const StorePlace& place);
    // Every open table re-reads the store now or when its edit ends (after a
    // recording or a rolled-back transaction).
    void storeChanged();

private:
    void openEvaluations();
    std::unique_ptr<Store> store_;
    bool pending_ = false;
    // Tables are QObject children; raw pointers are views.
    Table* protocolos_ = nullptr;
    Table* grupos_ = nullptr;
    Table* avaliados_ = nullptr;
    Table* maval_ = nullptr;
    Table* saval_ = nullptr;
};

// maval and saval opened once more on the same store, with the evaluation
// rules, for work done behind the windows (recording a test): moving or
// editing them touches no table a window shows.
class BackgroundTables {
public:
    explicit BackgroundTables(EvaluationTables& tables);
    ~BackgroundTables();
    BackgroundTables(const BackgroundTables&) = delete;
    BackgroundTables& operator=(const BackgroundTables&) = delete;
    Table& maval() { return *maval_; }
    Table& saval(); // opened on first use

private:
    std::unique_ptr<Table> maval_;
    std::unique_ptr<Table> saval_;
};

} // namespace zarnel
