#pragma once
// The viewer's work table "rast.db": a file of its own beside the store,
// deleted and created again for every evaluation that qualifies, so it always
// holds the figures of the last one.
#include "RastAnalysis.h"
#include "data/FieldDef.h"
#include <QObject>
#include <memory>

namespace zarnel {

class Store;
class Table;

class RastWorkTable : public QObject {
    Q_OBJECT
public:
    explicit RastWorkTable(const QString& folder, QObject* parent = nullptr);
    ~RastWorkTable() override;

    // Columns Parcial, Ms, ms2, ForcaN, PotenciaW, "PotenciaRelativaW/Kg"
    // with the viewer's labels, widths and formats.
    static const TableDef& definition();
    static QString fileNameIn(const QString& folder);
    QString fileName() const { return fileName_; }

    // Closes the table, deletes the file (a missing one is fine), creates it
    // again with the rows and opens it on its first row. On failure nothing
    // is open, error names the file and the cause, and false is returned.
    bool rebuild(const std::vector<RastRow>& rows, QString* error);
    void close();

    // The open table, or null (closed at start and after a failure).
    Table* table() const { return table_; }

signals:
    // Before the table object goes away (grids on it must let go) and once a
    // new one is open.
    void aboutToClose();
    void rebuilt();

private:
    QString fileName_;
    std::unique_ptr<Store> store_;
    Table* table_ = nullptr; // child of this
};

} // namespace zarnel
