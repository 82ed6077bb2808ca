#pragma once
// The check of an imported evaluation's stored figures: its splits' speeds,
// accelerations and accumulated values and its totals recomputed from the
// splits' metres and milliseconds by the suite's rules, and compared with
// what is stored. Nothing is changed; the differences are reported.
#include "ImportReport.h"
#include <QList>
#include <optional>

namespace zarnel {

// A stored split as the check reads it; figures empty in the table are nullopt.
struct StoredSplit {
    int sequence = 0;
    int metres = 0;
    int timeMs = 0;
    std::optional<double> ms, kmh, acceleration, metresAcc, timeAcc, msAcc, kmhAcc, accelerationAcc;
};

// The evaluation's stored totals, by maval's field names.
struct StoredTotals {
    int npontos = 1;
    std::optional<double> qtdcorridas, distanciatotal, tempototal, velocidademaxima, velocidademinima,
        velocidademedia, kmhmax, kmhmin, kmhmed, aceleracaomaxima, aceleracaominima, aceleracaomedia, fadiga;
};

struct CheckResult {
    QList<FigureDifference> differences;
    int splitsChecked = 0;
    int splitsDiffering = 0;
};

// splits in ascending Sequencia (the reaction row, 0, first when present).
CheckResult checkEvaluation(const StoredTotals& totals, const QList<StoredSplit>& splits);

} // namespace zarnel
