/*
 * Free functions behind the spreadsheet's commands. They average seven evaluation columns into a
 * text summary, find and move to the evaluation holding a column's greatest or least value, and
 * delete an evaluation together with its splits in one transaction. Each walk over maval disables
 * the table's controls and enables them again on both the normal and the exception path.
 */
#include "SheetActions.h"
#include "common/TextFormats.h"
#include "data/Field.h"
#include "data/Store.h"
#include "data/Table.h"
#include <array>

namespace zarnel {

std::vector<int> averagedFields(const Table& maval)
{
    // The order matters: averagesText reads the sums by position (0-2 speed, 3-5 acceleration, 6
    // fatigue).
    static const char* const names[7] = {"Velocidademaxima", "Velocidademinima", "Velocidademedia", "Aceleracaomaxima",
                                         "Aceleracaominima", "Aceleracaomedia", "fadiga"};
    std::vector<int> idx;
    for (const char* name : names)
        idx.push_back(maval.fieldByName(QString::fromLatin1(name)).index());
    return idx;
}

QString averagesText(Table& maval)
{
    const std::vector<int> idx = averagedFields(maval);
    std::array<float, 7> sum{};
    int count = 0;
    maval.disableControls();
    try {
        maval.first();
        // The seven columns alone, in row order: the sums come out as a
        // walk over the rows makes them.
        maval.forEachNumber(idx, [&](int, const double* v) {
            for (int i = 0; i < 7; ++i)
                sum[size_t(i)] = float(double(sum[size_t(i)]) + v[i]); // empty reads 0
            ++count;
        });
        // The table is left on its last row only when some row was read.
        if (count > 0)
            maval.last();
    } catch (...) {
        maval.enableControls();
        throw;
    }
    maval.enableControls();
    // With one row the sums are that row's values. With none, every figure prints as zero.
    if (count > 1)
        for (float& s : sum)
            s /= float(count);
    auto f = [](double v) { return formatFixed(v, 7, 2); };
    // Km/h is the m/s average times 3.6, so 10 m/s prints as 36.00. Every figure is 7 wide with 2
    // decimals.
    auto kmh = [&](float v) { return f(double(v) * 3.6); };
    const QString sep = QStringLiteral("\n");
    return QStringLiteral("Média das avaliações") + sep
           + QStringLiteral("Velocidade  (M/S) -> Max: %1 Min: %2 Med: %3").arg(f(sum[0]), f(sum[1]), f(sum[2])) + sep
           + QStringLiteral("Velocidade (Km/h) -> Max: %1 Min: %2 Med: %3")
                 .arg(kmh(sum[0]), kmh(sum[1]), kmh(sum[2]))
           + sep + QStringLiteral("Aceleração (M/S²) -> Max: %1 Min: %2 Med: %3").arg(f(sum[3]), f(sum[4]), f(sum[5]))
           + sep + QStringLiteral("%Fadiga           -> Med: %1").arg(f(sum[6]));
}

bool extremeAllowed(const Table& maval, int field)
{
    // An out-of-range index, such as -1, is refused. Only integer, auto-increment and number
    // fields have extremes.
    if (field < 0 || field >= maval.fieldCount())
        return false;
    const FieldType t = maval.field(field).type();
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Number;
}

int extremeEvaluation(Table& maval, int field, bool greatest)
{
    const int keyField = maval.fieldByName(QStringLiteral("Avaliacao")).index();
    int bestKey = -1;
    double best = 0;
    maval.forEachNumber({field, keyField}, [&](int row, const double* v) {
        const double d = v[0];
        // The first row seeds the best value. Because the comparison is strict, ties keep the
        // earlier row. With no rows the result is -1.
        if (row == 0 || (greatest ? d > best : d < best)) {
            best = d;
            bestKey = int(v[1]);
        }
    });
    return bestKey;
}

void jumpToExtreme(Table& maval, int field, bool greatest)
{
    maval.disableControls();
    int key = -1;
    try {
        key = extremeEvaluation(maval, field, greatest);
        // When no evaluation was found, the current row is left where it is.
        if (key >= 0)
            maval.findKey(key);
    } catch (...) {
        maval.enableControls();
        throw;
    }
    maval.enableControls();
    // The refresh comes after the controls are back on.
    maval.refresh();
}

void deleteEvaluation(Table& maval, Table& saval, std::optional<Table::SeenRow> seen)
{
    if (!maval.active() || maval.isEmpty())
        return;
    // The caller's snapshot is used when given; otherwise the current row is taken now.
    if (!seen)
        seen = maval.seenRow();
    Transaction tx(maval.store());
    saval.disableControls();
    try {
        // The evaluation shown when the user said yes, not another one
        // stored since under its number.
        maval.requireSame(*seen, true);
        // The splits are deleted before the evaluation record, both inside the one transaction
        // that commit ends.
        saval.deleteAll();
        maval.deleteRecord();
        tx.commit();
    } catch (...) {
        saval.enableControls();
        try {
            // A failed refresh is ignored, so the first exception is the one rethrown.
            maval.refresh();
        } catch (...) {
        }
        throw;
    }
    saval.enableControls();
}

} // namespace zarnel
