#pragma once
// The figures derived from the splits' metres and milliseconds.
#include <QList>
#include <QString>
#include <functional>

namespace zarnel {

class Table;

namespace metrics {

struct SplitFigures {
    double ms = 0, kmh = 0, acceleration = 0;
};
// Split i with metres m, time t (ms), previous split speed (0 when i starts a run).
SplitFigures splitFigures(int metres, int timeMs, double previousSpeed);

// Whether split seq (>= 1) opens a run of npontos splits (npontos < 1 counts as 1).
bool startsRun(int seq, int npontos);

struct Accumulated {
    int metres = 0, timeMs = 0;
    double ms = 0, kmh = 0, acceleration = 0;
    bool msFailed = false;   // Msacm division failed
    bool accFailed = false;  // Aceleracaoacm division failed
};
// prev: the previous split's accumulated values (ignored when first of run).
Accumulated accumulate(bool firstOfRun, int metres, int timeMs, const SplitFigures& own,
                       const Accumulated& prev);

struct SplitRow {
    int sequencia = 0, metres = 0, timeMs = 0;
    double ms = 0, acceleration = 0;
};
struct Aggregates {
    int distance = 0, totalTime = 0, runs = 0;
    double maxSpeed = 0, minSpeed = 0, meanSpeed = 0;
    double maxAcc = 0, minAcc = 0, meanAcc = 0;
    double kmhMax = 0, kmhMin = 0, kmhMean = 0, fadiga = 0;
    bool meanAccFailed = false, meanSpeedFailed = false, fadigaFailed = false;
};
// The totals of an evaluation from its rows in ascending Sequencia (the
// reaction row, Sequencia 0, first when present).
Aggregates aggregates(const QList<SplitRow>& rows, int npontos);

// A figure that could not be computed and was stored as 0; the caller shows
// it as a warning box with this caption and text (OK, warning icon).
struct Warning {
    QString caption, text;
    bool operator==(const Warning&) const = default;
};

// RecalcAggregates on maval's current row and its saval detail rows; leaves
// saval at its end and posts maval. Returns the warnings in the order the
// user is to see them ("Erro - Teste " + number as caption).
QList<Warning> recalcAggregates(Table& maval, Table& saval);
// The same from the evaluation's saval rows as they are stored (ascending
// Sequencia), when the caller has them at hand: they are not read back.
QList<Warning> recalcAggregates(Table& maval, const QList<SplitRow>& rows);

// Safe division: 0 when the divisor is 0 or the result is not finite.
bool divide(double a, double b, double& out);

} // namespace metrics
} // namespace zarnel
