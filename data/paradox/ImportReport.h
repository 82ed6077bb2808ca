#pragma once
// What an import of another installation's tables read, would import or
// imported, skipped (by reason, table and row), found already in the store,
// and where the stored derived figures differ from a recomputation from the
// splits. Shown by the tool (text or JSON) and by plix's window.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zarnel {

enum class SkipReason {
    Clash,         // its number is already in the store
    RepeatedKey,   // another row of the tables has the same key
    Orphan,        // a split whose evaluation is not in the tables
    InvalidValue,  // a value outside its field's rules
    RelatedSkipped // an evaluation with a refused split, or a split of a refused evaluation
};

// The reason's key in the JSON report and its text.
QString skipReasonKey(SkipReason r);
QString skipReasonText(SkipReason r);

struct RowProblem {
    int row = 0;          // record number in the file, 1 first
    QString key;          // "12" or "12, Sq. 3"
    SkipReason reason = SkipReason::InvalidValue;
    QString detail;       // what is wrong, in Portuguese
};

struct TableReport {
    QString table;          // the store's name ("maval")
    QString file;           // the file as found ("maval.DB")
    int codePage = 0;
    int read = 0;
    int imported = 0;       // in a dry run: would be imported
    QMap<SkipReason, int> skipped;
    QStringList clashes;    // keys already in the store
    QList<RowProblem> problems;
    QStringList missingFields; // imported empty
    int checked = 0;        // rows whose derived figures were recomputed
    int differing = 0;      // ... and differ from the stored ones
    int skippedTotal() const;
};

struct FigureDifference {
    QString table;          // "maval" or "saval"
    QString field;
    int sequence = -1;      // the split's Sequencia (saval)
    double stored = 0;
    double recomputed = 0;
};

struct EvaluationCheck {
    int evaluation = 0;
    QList<FigureDifference> differences;
};

struct ImportReport {
    enum class Outcome {
        Simulated, // a dry run: nothing written
        Imported,  // committed
        Stopped,   // numbers already in the store and the user chose to stop: nothing written
        Cancelled, // cancelled by the user: nothing written
        Refused    // a file or the store refused: nothing written (error says why)
    };
    QString folder;
    QString store;
    Outcome outcome = Outcome::Simulated;
    QString error;
    QList<TableReport> tables; // protocolos, grupos, avaliados, maval, saval
    QList<EvaluationCheck> checks; // evaluations with a differing figure

    int clashCount() const;
    // The numbers already stored, for the question about them: per table its
    // first ten, "; " between tables.
    QString clashSummary() const;
    const TableReport* table(const QString& name) const;
    QString outcomeText() const;
    QJsonObject toJson() const;
    // The report as the tool prints it and the window shows it; at most
    // maxLines problems and differences per table (0: all).
    QString toText(int maxLines = 0) const;
};

} // namespace zarnel
