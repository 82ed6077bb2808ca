/*
 * Renders evaluation profiles as tab-separated text and as JSON. ProfileTable::header gives 22
 * column names. ProfileTable::lines writes 22 cells in the same order, one line per run, or a
 * single line when the evaluation as a whole has no profile. Numbers are written with six
 * decimals, and non-finite values become empty cells in the text or null in the JSON. profileJson
 * builds one evaluation's object, and reportJson wraps an array of them with the model variant and
 * the air conditions.
 */
#include "ProfileReport.h"
#include "common/TextFormats.h"
#include <QJsonArray>
#include <QStringList>
#include <cmath>

namespace zarnel::profile {

namespace {

// NaN or infinity becomes an empty cell instead of text.
QString number(double v)
{
    return std::isfinite(v) ? formatFloat(v, QStringLiteral("0.000000")) : QString();
}

// Tabs and line breaks are replaced with spaces, so a name or reason cannot split a cell or a
// line.
QString plain(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// A non-finite number or an empty string becomes JSON null.
QJsonValue json(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); }
QJsonValue json(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

// An invalid date gives an empty cell.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

} // namespace

QString ProfileTable::header()
{
    return QStringList{QStringLiteral("Avaliação"), QStringLiteral("Avaliado"), QStringLiteral("Nome"),
                       QStringLiteral("Data"), QStringLiteral("Corrida"), QStringLiteral("Modelo"),
                       QStringLiteral("Parciais"), QStringLiteral("MSS (m/s)"), QStringLiteral("Tau (s)"),
                       QStringLiteral("MAC (m/s²)"), QStringLiteral("PMAX (W/kg)"), QStringLiteral("Correção (s)"),
                       QStringLiteral("EPR (s)"), QStringLiteral("Maior resíduo (s)"), QStringLiteral("Massa (kg)"),
                       QStringLiteral("F0 (N)"), QStringLiteral("F0 (N/kg)"), QStringLiteral("V0 (m/s)"),
                       QStringLiteral("Pmax (W)"), QStringLiteral("Pmax (W/kg)"), QStringLiteral("Inclinação F-V"),
                       QStringLiteral("Motivo")}
               .join(QLatin1Char('\t'))
        + QLatin1Char('\n');
}

QString ProfileTable::lines(const EvaluationProfile& p)
{
    const QStringList head{QString::number(p.avaliacao), QString::number(p.avaliado), plain(p.nome),
                           dateText(p.data)};
    const QString model = variantName(p.variant);
    QString out;
    // The line has 4 head cells, an empty run cell, the model, 15 empty cells and the reason,
    // making 22 as in the header.
    if (!p.reason.isEmpty() || p.runs.empty()) {
        QStringList cells = head;
        cells << QString() << model;
        for (int i = 0; i < 15; ++i)
            cells << QString();
        cells << plain(p.reason);
        return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const RunProfile& r : p.runs) {
        QStringList cells = head;
        cells << QString::number(r.run) << model;
        const ModelFit& m = r.model;
        const ForceVelocityProfile& fv = r.fv;
        // There are eight model cells, filled or empty, so the columns stay aligned with the
        // header.
        if (m.ok)
            cells << QString::number(m.gates) << number(m.mss) << number(m.tau) << number(m.mac) << number(m.pmax)
                  << number(m.timeOffset) << number(m.rse) << number(m.maxResidual);
        else
            for (int i = 0; i < 8; ++i)
                cells << QString();
        // A mass of zero or below is left empty instead of written as 0.
        cells << (p.massKg > 0 ? number(p.massKg) : QString());
        if (fv.ok)
            cells << number(fv.f0) << number(fv.f0Relative) << number(fv.v0) << number(fv.pmax)
                  << number(fv.pmaxRelative) << number(fv.slope);
        else
            for (int i = 0; i < 6; ++i)
                cells << QString();
        // The model's reason is written when the model failed, otherwise the force-velocity
        // reason, which is empty when that profile exists.
        cells << plain(!m.ok ? m.reason : fv.reason);
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

QJsonObject profileJson(const EvaluationProfile& p)
{
    QJsonObject o;
    o[QStringLiteral("avaliacao")] = p.avaliacao;
    o[QStringLiteral("avaliado")] = p.avaliado;
    o[QStringLiteral("nome")] = p.nome;
    o[QStringLiteral("data")] = p.data.isValid() ? QJsonValue(p.data.toString(Qt::ISODate)) : QJsonValue();
    // A mass of zero or below is written as null.
    o[QStringLiteral("massa_kg")] = p.massKg > 0 ? QJsonValue(p.massKg) : QJsonValue();
    o[QStringLiteral("parciais_por_corrida")] = p.npontos;
    o[QStringLiteral("motivo")] = json(p.reason);
    QJsonArray runs;
    for (const RunProfile& r : p.runs) {
        QJsonObject run;
        run[QStringLiteral("corrida")] = r.run;
        const ModelFit& m = r.model;
        // The run's motivo is the model's reason and becomes null when that reason is empty.
        run[QStringLiteral("motivo")] = json(m.reason);
        if (m.ok) {
            QJsonObject model;
            model[QStringLiteral("parciais")] = m.gates;
            model[QStringLiteral("mss_ms")] = m.mss;
            model[QStringLiteral("tau_s")] = m.tau;
            model[QStringLiteral("mac_ms2")] = m.mac;
            model[QStringLiteral("pmax_wkg")] = m.pmax;
            model[QStringLiteral("correcao_s")] = m.timeOffset;
            // Only EPR goes through json(), so it alone turns into null when it is not finite.
            model[QStringLiteral("epr_s")] = json(m.rse);
            model[QStringLiteral("maior_residuo_s")] = m.maxResidual;
            run[QStringLiteral("modelo")] = model;
        } else {
            run[QStringLiteral("modelo")] = QJsonValue();
        }
        const ForceVelocityProfile& fv = r.fv;
        if (fv.ok) {
            QJsonObject f;
            f[QStringLiteral("f0_n")] = fv.f0;
            f[QStringLiteral("f0_nkg")] = fv.f0Relative;
            f[QStringLiteral("v0_ms")] = fv.v0;
            f[QStringLiteral("pmax_w")] = fv.pmax;
            f[QStringLiteral("pmax_wkg")] = fv.pmaxRelative;
            f[QStringLiteral("inclinacao_fv")] = fv.slope;
            run[QStringLiteral("forca_velocidade")] = f;
            run[QStringLiteral("motivo_forca_velocidade")] = QJsonValue();
        } else {
            run[QStringLiteral("forca_velocidade")] = QJsonValue();
            // The force-velocity reason is given only when the model fitted. Otherwise it is null,
            // because the run's motivo already explains.
            run[QStringLiteral("motivo_forca_velocidade")] = m.ok ? json(fv.reason) : QJsonValue();
        }
        runs.append(run);
    }
    o[QStringLiteral("corridas")] = runs;
    return o;
}

// Wraps the evaluations with the variant's key and the air conditions that were used, so a report
// says which model and environment produced its numbers.
QJsonObject reportJson(Variant variant, const AirConditions& air, const QJsonArray& evaluations)
{
    QJsonObject env;
    env[QStringLiteral("altura_m")] = air.height;
    env[QStringLiteral("temperatura_c")] = air.temperature;
    env[QStringLiteral("pressao_mmhg")] = air.pressure;
    env[QStringLiteral("vento_ms")] = air.wind;
    QJsonObject o;
    o[QStringLiteral("modelo")] = variantKey(variant);
    o[QStringLiteral("ambiente")] = env;
    o[QStringLiteral("avaliacoes")] = evaluations;
    return o;
}

} // namespace zarnel::profile
