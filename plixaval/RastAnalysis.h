#pragma once
// Running-based anaerobic sprint test: an evaluation made of 35-metre sprints
// gives per-sprint speed, acceleration, force and power, and over all sprints
// the power extremes, the mean power and the fatigue index. Pure arithmetic.
#include <QString>
#include <vector>

namespace zarnel {

// One stored split row of the evaluation, reaction row included.
struct RastSplit {
    int metros = 0;
    int milisegundos = 0;
};

// One row of the work table.
struct RastRow {
    int parcial = 0;        // sprint number from 1
    double ms = 0;          // mean speed, m/s
    double ms2 = 0;         // acceleration, m/s²
    double forcaN = 0;      // force, N
    double potenciaW = 0;   // power, W
    double potenciaRelativa = 0; // W/kg
};

struct RastResult {
    std::vector<RastRow> rows;
    double mass = 0;
    double pmax = 0;
    double pmin = 0;
    double pmean = 0;
    double fatigue = 0;       // W per second of total sprint time
    qint64 totalMs = 0;       // sum of the closed sprints' times

    // The four labels of the page, comma decimals, numbers in six characters.
    QString lpmax() const;
    QString lpmin() const;
    QString lpmed() const;
    QString lifad() const;
};

class RastAnalysis {
public:
    static constexpr int SprintMetres = 35;

    // Total distance and runs positive, mass positive, and the distance is
    // exactly 35 m per run.
    static bool qualifies(qint64 distanciatotal, qint64 qtdcorridas, double mass);

    // Walks the rows in stored order, closing a sprint whenever the metre sum
    // is exactly 35. A sum that passes 35 never closes one. A sprint whose
    // time is not positive yields a row of zeros (its figures are undefined);
    // with no sprint at all every figure is 0.
    static RastResult compute(const std::vector<RastSplit>& splits, double mass);
};

} // namespace zarnel
