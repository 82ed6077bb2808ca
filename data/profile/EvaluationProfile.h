#pragma once
// The profile of one stored evaluation: the model of each of its runs and,
// with the body mass, each run's horizontal force-velocity profile.
#include "ForceVelocity.h"
#include "RunSplits.h"
#include "SprintModel.h"
#include <QDate>
#include <QString>
#include <vector>

namespace zarnel::profile {

// What the profile needs of a maval row and its saval rows.
struct EvaluationData {
    int avaliacao = 0;
    int avaliado = 0;
    QString nome;
    QDate data;
    double massKg = 0;
    int npontos = 0;
    std::vector<StoredSplit> splits; // ascending Sequencia, reaction row included
};

struct RunProfile {
    int run = 0;
    int firstSequencia = 0;
    std::vector<Gate> gates;
    std::vector<SplitSpeed> speeds;
    ModelFit model;             // model.ok false: model.reason says why
    ForceVelocityProfile fv;    // fv.ok false: fv.reason says why
    bool ok() const { return model.ok; }
};

struct EvaluationProfile {
    int avaliacao = 0;
    int avaliado = 0;
    QString nome;
    QDate data;
    double massKg = 0;
    int npontos = 0;
    Variant variant = Variant::Simple;
    QString reason;             // the evaluation as a whole has no profile
    std::vector<RunProfile> runs;

    // The run a trend point stands for: the fitted run with the highest PMAX.
    const RunProfile* bestRun() const;
};

EvaluationProfile profileEvaluation(const EvaluationData& data, Variant variant, const AirConditions& air);

} // namespace zarnel::profile
