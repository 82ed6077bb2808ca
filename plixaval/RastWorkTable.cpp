/*
 * Keeps the viewer's RAST work table in a database file of its own. rebuild closes the open table,
 * announcing aboutToClose so grids on it let go, deletes the file and its side files, creates a
 * new Store and Table from the static definition, appends every row in one transaction and
 * announces rebuilt. Any failure on the way leaves both store and table null and describes the
 * file and the cause in error.
 */
#include "RastWorkTable.h"
#include "data/DatasetError.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zarnel {

namespace {

TableDef makeDefinition()
{
    TableDef d;
    d.name = QStringLiteral("rast");
    auto number = [](const char* name, const char* label, int width, const char* format) {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = FieldType::Number;
        f.label = QString::fromUtf8(label);
        f.displayWidth = width;
        f.displayFormat = QString::fromUtf8(format);
        return f;
    };
    FieldDef parcial;
    parcial.name = QStringLiteral("Parcial");
    parcial.type = FieldType::Integer;
    parcial.displayWidth = 4;
    parcial.displayFormat = QStringLiteral("###0");
    d.fields = {parcial,
                number("Ms", "M/S", 5, "##0.0"),
                number("ms2", "M/S²", 5, "##0.0"),
                number("ForcaN", "N", 6, "###0.0"),
                number("PotenciaW", "W", 6, "###0.0"),
                number("PotenciaRelativaW/Kg", "W/Kg", 6, "###0.0")};
    // No key: the rows are appended in sprint order and the row id keeps it.
    return d;
}

// The database file and what SQLite keeps beside it; a journal left by a
// killed viewer must not be replayed into the new file.
QStringList filesOf(const QString& fileName)
{
    return {fileName, fileName + QStringLiteral("-wal"), fileName + QStringLiteral("-shm"),
            fileName + QStringLiteral("-journal")};
}

} // namespace

const TableDef& RastWorkTable::definition()
{
    // Built once on first use and shared by every rebuild and by the store's table list.
    static const TableDef d = makeDefinition();
    return d;
}

QString RastWorkTable::fileNameIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("rast.db"));
}

RastWorkTable::RastWorkTable(const QString& folder, QObject* parent)
    : QObject(parent), fileName_(fileNameIn(folder))
{
}

RastWorkTable::~RastWorkTable()
{
    close();
}

void RastWorkTable::close()
{
    // Already closed: nothing is announced, so aboutToClose only ever comes before a real
    // teardown.
    if (!table_ && !store_)
        return;
    emit aboutToClose();
    // The table goes before the store it was opened on.
    delete table_;
    table_ = nullptr;
    store_.reset();
}

bool RastWorkTable::rebuild(const std::vector<RastRow>& rows, QString* error)
{
    // Every failure ends here: whatever was half built is dropped, so table() is null, and the
    // caller learns why through error when it passes one.
    auto fail = [&](const QString& cause) {
        delete table_;
        table_ = nullptr;
        store_.reset();
        if (error)
            *error = QStringLiteral("Não foi possível recriar a tabela de trabalho \"%1\": %2.\n"
                                    "A página Rast fica oculta; o restante da planilha continua disponível.")
                         .arg(QDir::toNativeSeparators(fileName_), cause);
        return false;
    };

    close();
    // A missing file is skipped; one that exists but cannot be removed stops the rebuild before a
    // store is opened on old rows.
    for (const QString& f : filesOf(fileName_)) {
        QFile file(f);
        if (file.exists() && !file.remove())
            return fail(QStringLiteral("o arquivo \"%1\" não pode ser apagado (%2)")
                            .arg(QFileInfo(f).fileName(), file.errorString()));
    }
    try {
        store_ = std::make_unique<Store>(fileName_, QList<TableDef>{definition()}, Store::Durability::Scratch);
        table_ = new Table(*store_, definition(), this);
        table_->open();
        // One transaction around all the appends, committed only after the last row is posted.
        Transaction tx(*store_);
        for (const RastRow& r : rows) {
            table_->append();
            table_->field(0).setValue(r.parcial);
            table_->field(1).setValue(r.ms);
            table_->field(2).setValue(r.ms2);
            table_->field(3).setValue(r.forcaN);
            table_->field(4).setValue(r.potenciaW);
            table_->field(5).setValue(r.potenciaRelativa);
            table_->post();
        }
        tx.commit();
        // The new table is left on its first sprint before rebuilt is emitted.
        table_->first();
    } catch (const StoreError& e) {
        return fail(e.text());
    } catch (const DatasetError& e) {
        return fail(e.text());
    }
    emit rebuilt();
    return true;
}

} // namespace zarnel
