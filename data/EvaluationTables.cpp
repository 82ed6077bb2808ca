/*
 * Opens the store, builds the five tables on it and attaches each table's rules. It then links
 * saval to maval when asked and opens the catalogue tables. It also opens maval and saval unless a
 * Setup deferred them. The order matters: rules and the master link are in place before setup
 * runs, and setup runs before any table reads the store, so filters it sets apply to the first
 * read. BackgroundTables builds a second maval/saval pair on the same store.
 */
#include "EvaluationTables.h"
#include "LabName.h"
#include "Schema.h"
#include "TableRules.h"
#include "common/ProgramFolder.h"
#include <QDir>

namespace zarnel {

QString EvaluationTables::fileNameIn(const QString& folder)
{
    // An empty folder means the program folder; the file name is always zarnel.db.
    return QDir(folder.isEmpty() ? programFolder() : folder).filePath(QStringLiteral("zarnel.db"));
}

std::unique_ptr<Store> EvaluationTables::openStore(const QString& folder)
{
    return openStore(StorePlace::configured(folder));
}

std::unique_ptr<Store> EvaluationTables::openStore(const StorePlace& place)
{
    // Only a server store gets its lab name table ensured; an empty folder again means the program
    // folder.
    if (place.server) {
        auto store = std::make_unique<Store>(*place.server, place.folder.isEmpty() ? programFolder() : place.folder,
                                             schema::all());
        ensureLabNameTable(*store);
        return store;
    }
    return std::make_unique<Store>(fileNameIn(place.folder), schema::all());
}

EvaluationTables::EvaluationTables(const QString& folder, bool linkDetail, QObject* parent)
    : EvaluationTables(folder, linkDetail, Setup(), parent)
{
}

EvaluationTables::EvaluationTables(const QString& folder, bool linkDetail, const Setup& setup, QObject* parent)
    : EvaluationTables(StorePlace::configured(folder), linkDetail, setup, parent)
{
}

EvaluationTables::EvaluationTables(const StorePlace& place, bool linkDetail, const Setup& setup, QObject* parent)
    : QObject(parent), store_(openStore(place))
{
    // Each table has this object as its parent, so Qt deletes them only after the destructor's
    // closeAll has closed them.
    protocolos_ = new Table(*store_, schema::protocolos(), this);
    grupos_ = new Table(*store_, schema::grupos(), this);
    avaliados_ = new Table(*store_, schema::avaliados(), this);
    maval_ = new Table(*store_, schema::maval(), this);
    saval_ = new Table(*store_, schema::saval(), this);

    rules::attachProtocolRules(*protocolos_);
    rules::attachNumbering(*grupos_);
    rules::attachNumbering(*avaliados_);
    rules::attachAthleteRules(*avaliados_);
    rules::attachEvaluationRules(*maval_, *avaliados_);
    rules::attachSplitRules(*saval_);
    if (linkDetail)
        saval_->setMaster(maval_, QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
    // Runs after the rules and master link are attached and before any open, so
    // openEvaluationsLater here sets pending_ before the check below.
    if (setup)
        setup(*this);

    protocolos_->open();
    grupos_->open();
    avaliados_->open();
    if (!pending_)
        openEvaluations();
}

void EvaluationTables::openEvaluations()
{
    // Tried once: a failure is told by the caller and the tables stay as
    // Table::open left them, as after a failed refresh.
    pending_ = false;
    maval_->open();
    saval_->open();
}

EvaluationTables::~EvaluationTables()
{
    closeAll();
}

void EvaluationTables::closeAll()
{
    // Cleared so that a later maval() or saval() does not reopen a table that was just closed.
    pending_ = false; // closed before it was ever opened
    // Closes the detail before its master, and the catalogue tables last.
    for (Table* t : {maval_, saval_, avaliados_, grupos_, protocolos_})
        if (t)
            t->close();
}

void EvaluationTables::storeChanged()
{
    for (Table* t : {protocolos_, grupos_, avaliados_, maval_, saval_})
        if (t)
            t->storeChanged();
}

BackgroundTables::BackgroundTables(EvaluationTables& tables)
    : maval_(std::make_unique<Table>(tables.store(), schema::maval()))
    , saval_(std::make_unique<Table>(tables.store(), schema::saval()))
{
    rules::attachEvaluationRules(*maval_);
    rules::attachSplitRules(*saval_);
    // The background saval always follows its maval, whatever linkDetail the window tables had.
    saval_->setMaster(maval_.get(), QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
    maval_->open();
}

Table& BackgroundTables::saval()
{
    // Opened when first used: work that writes its splits by other means
    // (recording) never reads them.
    if (!saval_->active())
        saval_->open();
    return *saval_;
}

BackgroundTables::~BackgroundTables()
{
    saval_->close();
    maval_->close();
}

void EvaluationTables::refreshAll()
{
    // Only active tables re-read the store; tables still pending stay unopened.
    for (Table* t : {protocolos_, grupos_, avaliados_, maval_, saval_})
        if (t && t->active())
            t->refresh();
}

} // namespace zarnel
