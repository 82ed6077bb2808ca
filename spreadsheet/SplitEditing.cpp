/*
 * Handles Enter on a split stored with 0 metres: editar checks splitWantsMetres, records the
 * evaluation seen, asks for the metres, then calls storeSplitMetres and shows its messages.
 * storeSplitMetres writes the metres and walks saval from first to last, recomputing each row's
 * speed and its run's accumulated figures, then the aggregates, all inside one transaction. Any
 * exception restores both tables from the store and is rethrown. Failed divisions are collected
 * rather than shown, so no dialog opens while the transaction is held.
 */
#include "SplitEditing.h"
#include "common/Dialogs.h"
#include "data/Field.h"
#include "data/Metrics.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QRegularExpression>

namespace zarnel {

namespace {
const char* const kAccelerationError = "Erro ao calcular Aceleração! Valor ficará zerado.";
const char* const kSpeedError = "Erro ao calcular M/S! Valor ficará zerado.";

// A whole decimal number, -1 when the text is not one.
int wholeOrMinusOne(const QString& text)
{
    // Nine digits at most keeps toInt in range, and the text is trimmed first, so " 12 " gives 12
    // and "1.5" gives -1.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString t = text.trimmed();
    return re.match(t).hasMatch() ? t.toInt() : -1;
}

bool withinRun(int seq, int npontos)
{
    // With npontos 3, seq 2 and 3 continue a run, seq 4 starts the next ((4-1)%3 is 0) and seq 5
    // continues it; seq 1 or below always starts a run.
    return npontos >= 1 && seq > 1 && (seq - 1) % npontos > 0;
}
} // namespace

bool splitWantsMetres(const Table& saval)
{
    if (!saval.active() || saval.isEmpty())
        return false;
    const Record& r = saval.current();
    return r.asInteger(QStringLiteral("Metros")) == 0 && r.asInteger(QStringLiteral("Sequencia")) != 0;
}

int askSplitMetres(QWidget* parent)
{
    for (;;) {
        const auto answer = dialogs().input(parent, QStringLiteral("Medida da parcial"),
                                            QStringLiteral("Digite a metragem desta parcial"), QString());
        // Cancel gives no value, which reads as -1, so only a positive number ends the loop.
        const int n = wholeOrMinusOne(answer.value_or(QString()));
        if (n > 0)
            return n;
    }
}

QList<SplitMessage> storeSplitMetres(Table& maval, Table& saval, int metres, std::optional<Table::SeenRow> seen)
{
    if (!seen)
        seen = maval.seenRow();
    // Taken before the refresh below; its key is then used to find the same split again.
    const Table::SeenRow split = saval.seenRow();
    QList<SplitMessage> messages;
    auto fail = [&](const char* text) {
        messages.append({QStringLiteral("Erro"), QString::fromUtf8(text)});
    };
    Field& seqF = saval.fieldByName(QStringLiteral("Sequencia"));
    Field& metrosF = saval.fieldByName(QStringLiteral("Metros"));
    Field& msF = saval.fieldByName(QStringLiteral("Milisegundos"));
    Field& velF = saval.fieldByName(QStringLiteral("Ms"));
    Field& kmhF = saval.fieldByName(QStringLiteral("Kmh"));
    Field& accF = saval.fieldByName(QStringLiteral("Aceleracao"));
    Field& metrosAcm = saval.fieldByName(QStringLiteral("Metrosacm"));
    Field& msAcm = saval.fieldByName(QStringLiteral("Milisegundosacm"));
    Field& velAcm = saval.fieldByName(QStringLiteral("Msacm"));
    Field& kmhAcm = saval.fieldByName(QStringLiteral("Kmhacm"));
    Field& accAcm = saval.fieldByName(QStringLiteral("Aceleracaoacm"));
    const int npontos = maval.fieldByName(QStringLiteral("Npontos")).asInteger();

    Transaction tx(saval.store());
    saval.disableControls();
    try {
        // An evaluation another program deleted or replaced gets one
        // message naming it; the split is the one the user was asked about.
        maval.requireSame(*seen, false);
        saval.refresh();
        if (!saval.findKey(split.key))
            saval.requireSame(split, false);
        saval.edit();
        metrosF.setValue(metres);
        saval.post();

        qint32 accMetres = 0, accMs = 0;
        double previousMs = 0;
        for (saval.first(); !saval.eof(); saval.next()) {
            const int seq = seqF.asInteger();
            saval.edit();
            const int m = metrosF.asInteger();
            const int t = msF.asInteger();
            double v = 0;
            metrics::divide(double(m), double(t), v); // silently 0 when t is 0
            // Metres per millisecond times 1000 is m/s: 10 m in 1020 ms gives about 9.80 m/s and
            // 35.3 km/h.
            v *= 1000;
            velF.setValue(v);
            kmhF.setValue(v * 3.6);
            if (withinRun(seq, npontos)) {
                accMs += t;
                accMetres += m;
                double a = 0;
                // The change from the previous row's speed over this split's seconds: going from
                // 9.80 to 9.71 m/s over 1.03 s gives about -0.09.
                if (!metrics::divide(v - previousMs, t / 1000.0, a))
                    fail(kAccelerationError);
                accF.setValue(a);
                metrosAcm.setValue(accMetres);
                msAcm.setValue(accMs);
                double va = 0;
                if (!metrics::divide(double(accMetres), double(accMs), va))
                    fail(kSpeedError);
                va *= 1000;
                velAcm.setValue(va);
                kmhAcm.setValue(va * 3.6);
                double aa = 0;
                // Accumulated acceleration is the run's mean speed over its total seconds, not a
                // change in speed.
                if (!metrics::divide(va, accMs / 1000.0, aa))
                    fail(kAccelerationError);
                accAcm.setValue(aa);
            } else {
                // First of its run: the stored acceleration stays as it is.
                accMs = t;
                accMetres = m;
                metrosAcm.setValue(m);
                msAcm.setValue(t);
                velAcm.setValue(v);
                kmhAcm.setValue(v * 3.6);
                accAcm.setValue(accF.value());
            }
            saval.post();
            // Carried across run starts too, so a run's second row is compared with its first.
            previousMs = v;
        }
        for (const metrics::Warning& w : metrics::recalcAggregates(maval, saval))
            messages.append({w.caption, w.text});
        tx.commit();
    } catch (...) {
        saval.enableControls();
        // Back to what the store holds: the rolled-back rows must not linger.
        try {
            saval.cancel();
            maval.cancel();
            maval.refresh();
            saval.refresh();
        } catch (...) {
        }
        throw;
    }
    saval.enableControls();
    return messages;
}

bool editar(Table& maval, Table& saval, QWidget* parent)
{
    if (!splitWantsMetres(saval))
        return false;
    // Taken before the dialog, so a deletion or replacement by another program while the user
    // types is detected.
    const Table::SeenRow seen = maval.seenRow();
    const int metres = askSplitMetres(parent);
    const QList<SplitMessage> messages = storeSplitMetres(maval, saval, metres, seen);
    for (const SplitMessage& m : messages)
        dialogs().message(parent, m.caption, m.text, m.caption == QLatin1String("Erro") ? MsgIcon::None : MsgIcon::Warning,
                          Ok);
    return true;
}

} // namespace zarnel
