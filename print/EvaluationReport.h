#pragma once
// The evaluation report: one or more pages per evaluation of 66 lines of
// 80 characters, with identification, results, a speed graph and the table
// of splits.
#include <QHash>
#include <QList>
#include <QString>

namespace zarnel {

class ReportPackage;
class Table;

// A field as the report prints it: its display text and display width.
struct ReportField {
    QString text;
    int width = 0;
};

struct ReportSplit {
    int sequencia = 0;
    double ms = 0;
    ReportField seq, metros, milisegundos, msText, kmh, aceleracao;
};

struct EvaluationInput {
    QHash<QString, ReportField> fields; // by maval field name
    QString observacoes;                // the stored remarks, not a display text
    QList<ReportSplit> splits;          // in stored order, reaction split included
    QString speedLabel = QStringLiteral("M/S");

    ReportField field(const QString& name) const { return fields.value(name); }
};

// The current evaluation of maval with the splits saval holds for it.
EvaluationInput evaluationInput(const Table& maval, const Table& saval);

// "066" and "080", one write.
void writeReportGeometry(ReportPackage& package);
// The pages of one evaluation.
void writeEvaluationReport(ReportPackage& package, const EvaluationInput& in, const QString& laboratoryName);

} // namespace zarnel
