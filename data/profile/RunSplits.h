#pragma once
// From an evaluation's stored split rows to the runs the model fits: the
// reaction row is left out (the start gate is time zero), each run is
// Npontos consecutive splits, and each gate is the run's accumulated metres
// and seconds. A run the model cannot take gets its reason instead.
#include "SprintModel.h"
#include <QString>
#include <vector>

namespace zarnel::profile {

// One stored saval row.
struct StoredSplit {
    int sequencia = 0;
    int metros = 0;
    int milisegundos = 0;
};

// A split's measured mean speed, drawn at the middle of its time.
struct SplitSpeed {
    double midTime = 0; // s from the start gate
    double speed = 0;   // m/s
};

struct RunInput {
    int run = 0;          // from 1
    int firstSequencia = 0;
    std::vector<Gate> gates;
    std::vector<SplitSpeed> speeds;
    QString reason;       // empty when the run can be fitted
};

struct EvaluationRuns {
    QString reason;       // the whole evaluation cannot be profiled
    std::vector<RunInput> runs;
};

// rows: the evaluation's saval rows in ascending Sequencia.
EvaluationRuns splitRuns(int npontos, const std::vector<StoredSplit>& rows, Variant variant);

} // namespace zarnel::profile
