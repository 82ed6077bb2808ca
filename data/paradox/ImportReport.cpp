/*
 * Renders an import's report two ways from the same table and evaluation lists. toJson writes
 * stable Portuguese keys for every count, reason, clash and difference. toText writes a
 * fixed-width summary table, then per-table details, then the check of derived figures, optionally
 * cut to maxLines entries per list. Reason and outcome keys and texts come from switches over the
 * enums, so a new value needs a case in each. The counts are only read here, never changed.
 */
#include "ImportReport.h"
#include <QDir>
#include <QJsonArray>
#include <cmath>

namespace zarnel {

QString skipReasonKey(SkipReason r)
{
    switch (r) {
    case SkipReason::Clash: return QStringLiteral("numero_existente");
    case SkipReason::RepeatedKey: return QStringLiteral("chave_repetida");
    case SkipReason::Orphan: return QStringLiteral("sem_avaliacao");
    case SkipReason::InvalidValue: return QStringLiteral("valor_invalido");
    case SkipReason::RelatedSkipped: return QStringLiteral("ligada_a_linha_recusada");
    }
    // Reached only with a value no case names; the key is then empty.
    return QString();
}

QString skipReasonText(SkipReason r)
{
    switch (r) {
    case SkipReason::Clash: return QStringLiteral("número que o banco já tem");
    case SkipReason::RepeatedKey: return QStringLiteral("chave repetida nas tabelas");
    case SkipReason::Orphan: return QStringLiteral("parcial sem a sua avaliação");
    case SkipReason::InvalidValue: return QStringLiteral("valor fora das regras do campo");
    case SkipReason::RelatedSkipped: return QStringLiteral("ligada a uma linha recusada");
    }
    return QString();
}

namespace {

// The order in which reasons appear in both the JSON breakdown and the text details. A reason left
// out of this list would be neither shown nor given a JSON key, though skippedTotal would still
// count it.
constexpr SkipReason kReasons[] = {SkipReason::Clash, SkipReason::RepeatedKey, SkipReason::Orphan,
                                   SkipReason::InvalidValue, SkipReason::RelatedSkipped};

QString outcomeKey(ImportReport::Outcome o)
{
    switch (o) {
    case ImportReport::Outcome::Simulated: return QStringLiteral("simulacao");
    case ImportReport::Outcome::Imported: return QStringLiteral("importado");
    case ImportReport::Outcome::Stopped: return QStringLiteral("interrompido");
    case ImportReport::Outcome::Cancelled: return QStringLiteral("cancelado");
    case ImportReport::Outcome::Refused: return QStringLiteral("recusado");
    }
    return QString();
}

// A figure as the suite shows numbers: comma decimals, enough digits to
// see where two values part.
QString figure(double v)
{
    // Whole values print without decimals, so 12.0 gives "12". The 1e15 bound keeps the conversion
    // well inside qint64. Other values take ten significant digits with a comma, so
    // 3.14159265358979 gives "3,141592654".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 10);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString fieldName(const FigureDifference& d)
{
    // Split figures are prefixed by their sequence: sequence 3 and field Kmh give "Sq. 3 Kmh".
    // Totals, with sequence -1, show the bare field.
    if (d.sequence >= 0)
        return QStringLiteral("Sq. %1 %2").arg(d.sequence).arg(d.field);
    return d.field;
}

} // namespace

int TableReport::skippedTotal() const
{
    int n = 0;
    // Sums every reason in the map, Clash included, so the "Ignoradas" column also counts the rows
    // shown under "Já existem".
    for (const int c : skipped)
        n += c;
    return n;
}

int ImportReport::clashCount() const
{
    int n = 0;
    for (const TableReport& t : tables)
        n += int(t.clashes.size());
    return n;
}

const TableReport* ImportReport::table(const QString& name) const
{
    // The name must match exactly, case included; nullptr when no table has it. The pointer is
    // valid only while tables is not changed.
    for (const TableReport& t : tables)
        if (t.table == name)
            return &t;
    return nullptr;
}

QString ImportReport::outcomeText() const
{
    switch (outcome) {
    case Outcome::Simulated: return QStringLiteral("Simulação: nada foi gravado.");
    case Outcome::Imported: return QStringLiteral("Importação concluída.");
    case Outcome::Stopped:
        return QStringLiteral("Importação interrompida: há números que o banco de dados já tem; nada foi gravado.");
    case Outcome::Cancelled: return QStringLiteral("Importação cancelada; nada foi gravado.");
    case Outcome::Refused: return QStringLiteral("Importação recusada; nada foi gravado.");
    }
    return QString();
}

QJsonObject ImportReport::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("pasta")] = folder;
    o[QStringLiteral("banco")] = store;
    o[QStringLiteral("resultado")] = outcomeKey(outcome);
    // The key is left out rather than written empty when there is no error.
    if (!error.isEmpty())
        o[QStringLiteral("erro")] = error;
    QJsonArray list;
    for (const TableReport& t : tables) {
        QJsonObject j;
        j[QStringLiteral("tabela")] = t.table;
        j[QStringLiteral("arquivo")] = t.file;
        j[QStringLiteral("pagina_de_codigo")] = t.codePage;
        j[QStringLiteral("lidas")] = t.read;
        j[QStringLiteral("importadas")] = t.imported;
        QJsonObject skipped;
        skipped[QStringLiteral("total")] = t.skippedTotal();
        for (const SkipReason r : kReasons)
            skipped[skipReasonKey(r)] = t.skipped.value(r);
        j[QStringLiteral("ignoradas")] = skipped;
        QJsonArray clashes;
        for (const QString& k : t.clashes)
            clashes.append(k.toInt());
        j[QStringLiteral("numeros_existentes")] = clashes;
        QJsonArray problems;
        for (const RowProblem& p : t.problems) {
            QJsonObject r;
            r[QStringLiteral("linha")] = p.row;
            r[QStringLiteral("chave")] = p.key;
            r[QStringLiteral("motivo")] = skipReasonKey(p.reason);
            r[QStringLiteral("detalhe")] = p.detail;
            problems.append(r);
        }
        j[QStringLiteral("linhas_ignoradas")] = problems;
        j[QStringLiteral("campos_ausentes")] = QJsonArray::fromStringList(t.missingFields);
        // Only the two tables the figure check covers carry its counts.
        if (t.table == QLatin1String("maval") || t.table == QLatin1String("saval")) {
            QJsonObject check;
            check[QStringLiteral("conferidas")] = t.checked;
            check[QStringLiteral("divergentes")] = t.differing;
            j[QStringLiteral("conferencia")] = check;
        }
        list.append(j);
    }
    o[QStringLiteral("tabelas")] = list;
    QJsonArray checkList;
    for (const EvaluationCheck& c : checks) {
        QJsonObject e;
        e[QStringLiteral("avaliacao")] = c.evaluation;
        QJsonArray fields;
        for (const FigureDifference& d : c.differences) {
            QJsonObject f;
            f[QStringLiteral("tabela")] = d.table;
            f[QStringLiteral("campo")] = d.field;
            if (d.sequence >= 0)
                f[QStringLiteral("sequencia")] = d.sequence;
            f[QStringLiteral("gravado")] = d.stored;
            f[QStringLiteral("recalculado")] = d.recomputed;
            fields.append(f);
        }
        e[QStringLiteral("campos")] = fields;
        checkList.append(e);
    }
    o[QStringLiteral("divergencias")] = checkList;
    return o;
}

QString ImportReport::toText(int maxLines) const
{
    QStringList out;
    out << QStringLiteral("Tabelas de \"%1\" para \"%2\"").arg(QDir::toNativeSeparators(folder), store);
    out << outcomeText();
    if (!error.isEmpty())
        out << error;
    // With no tables in the report, only the heading, the outcome and the error are printed.
    if (tables.isEmpty())
        return out.join(QLatin1Char('\n')) + QLatin1Char('\n');

    out << QString();
    // Negative widths left-align the names and positive widths right-align the counts. The fifth
    // heading depends on the outcome, because imported holds a would-be count in a dry run.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
               .arg(QStringLiteral("Tabela"), -11)
               .arg(QStringLiteral("Arquivo"), -16)
               .arg(QStringLiteral("Pág."), 5)
               .arg(QStringLiteral("Lidas"), 9)
               .arg(outcome == Outcome::Imported ? QStringLiteral("Importadas") : QStringLiteral("A importar"), 11)
               .arg(QStringLiteral("Ignoradas"), 10)
               .arg(QStringLiteral("Já existem"), 11);
    for (const TableReport& t : tables)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(t.table, -11)
                   .arg(t.file, -16)
                   .arg(t.codePage, 5)
                   .arg(t.read, 9)
                   .arg(t.imported, 11)
                   .arg(t.skippedTotal(), 10)
                   .arg(t.skipped.value(SkipReason::Clash), 11);

    // Notes how many entries were left out, but only when a limit is set and reached. With
    // maxLines 20 and 35 problems, 20 are shown and "e mais 15" is noted.
    auto limited = [&](int shown, int total) {
        if (maxLines > 0 && total > shown)
            out << QStringLiteral("  ... e mais %1 (o relatório completo sai com --json)").arg(total - shown);
    };
    for (const TableReport& t : tables) {
        // A table gets a detail block only when it skipped rows or lacked fields.
        if (t.skippedTotal() == 0 && t.missingFields.isEmpty())
            continue;
        out << QString();
        out << QStringLiteral("%1 (%2):").arg(t.table, t.file);
        for (const SkipReason r : kReasons)
            if (t.skipped.value(r))
                out << QStringLiteral("  %1 linha(s) ignorada(s): %2").arg(t.skipped.value(r)).arg(skipReasonText(r));
        if (!t.missingFields.isEmpty())
            out << QStringLiteral("  campos ausentes, importados vazios: %1").arg(t.missingFields.join(QStringLiteral(", ")));
        if (!t.clashes.isEmpty()) {
            // The clash list is cut to maxLines numbers and ends with ", ..." instead of the "e
            // mais" note.
            const int shown = maxLines > 0 ? std::min(int(t.clashes.size()), maxLines) : int(t.clashes.size());
            out << QStringLiteral("  números que o banco já tem: %1%2")
                       .arg(t.clashes.mid(0, shown).join(QStringLiteral(", ")),
                            shown < t.clashes.size() ? QStringLiteral(", ...") : QString());
        }
        // Problems keep their order in the list, so a limit keeps the first ones.
        const int shown = maxLines > 0 ? std::min(int(t.problems.size()), maxLines) : int(t.problems.size());
        for (int i = 0; i < shown; ++i) {
            const RowProblem& p = t.problems[i];
            out << QStringLiteral("  linha %1%2: %3%4")
                       .arg(p.row)
                       .arg(p.key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.key))
                       .arg(skipReasonText(p.reason))
                       .arg(p.detail.isEmpty() ? QString() : QStringLiteral(" - ") + p.detail);
        }
        limited(shown, int(t.problems.size()));
    }

    const TableReport* m = table(QStringLiteral("maval"));
    const TableReport* s = table(QStringLiteral("saval"));
    // The check section appears only when both maval and saval are in the report.
    if (m && s) {
        out << QString();
        out << QStringLiteral("Conferência das figuras gravadas, recalculadas a partir das parciais (nada é alterado):");
        out << QStringLiteral("  maval: %1 avaliação(ões) conferida(s), %2 com totais diferentes")
                   .arg(m->checked)
                   .arg(m->differing);
        out << QStringLiteral("  saval: %1 parcial(is) conferida(s), %2 com valores diferentes").arg(s->checked).arg(s->differing);
        // All of an evaluation's differences go on one line, joined by "; ", and the limit counts
        // evaluations rather than fields.
        const int shown = maxLines > 0 ? std::min(int(checks.size()), maxLines) : int(checks.size());
        for (int i = 0; i < shown; ++i) {
            QStringList parts;
            for (const FigureDifference& d : checks[i].differences)
                parts << QStringLiteral("%1 gravado %2, recalculado %3").arg(fieldName(d), figure(d.stored), figure(d.recomputed));
            out << QStringLiteral("  Avaliação %1: %2").arg(checks[i].evaluation).arg(parts.join(QStringLiteral("; ")));
        }
        limited(shown, int(checks.size()));
    }
    // Ends with a newline so the text can be printed or appended as whole lines.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ImportReport::clashSummary() const
{
    QStringList parts;
    for (const TableReport& t : tables) {
        if (t.clashes.isEmpty())
            continue;
        // At most ten numbers per table here, whatever maxLines is. Twelve clashes show the first
        // ten followed by ", ...".
        const QStringList first = t.clashes.mid(0, 10);
        parts << QStringLiteral("%1: %2%3").arg(t.table, first.join(QStringLiteral(", ")),
                                                t.clashes.size() > first.size() ? QStringLiteral(", ...") : QString());
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace zarnel
