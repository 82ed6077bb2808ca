/*
 * Builds the profile of one evaluation. The stored splits are cut into runs. Each run gets a model
 * fit, unless splitting already gave it a reason. Only a fitted run gets a force-velocity profile,
 * computed from the fit's MSS and tau, the body mass and the air conditions. bestRun then picks
 * among the fitted runs.
 */
#include "EvaluationProfile.h"

namespace zarnel::profile {

const RunProfile* EvaluationProfile::bestRun() const
{
    const RunProfile* best = nullptr;
    // Strict > keeps the earlier run on a tie of PMAX. The result is nullptr when no run fitted.
    for (const RunProfile& r : runs)
        if (r.ok() && (!best || r.model.pmax > best->model.pmax))
            best = &r;
    return best;
}

EvaluationProfile profileEvaluation(const EvaluationData& data, Variant variant, const AirConditions& air)
{
    EvaluationProfile p;
    p.avaliacao = data.avaliacao;
    p.avaliado = data.avaliado;
    p.nome = data.nome;
    p.data = data.data;
    p.massKg = data.massKg;
    p.npontos = data.npontos;
    p.variant = variant;
    EvaluationRuns runs = splitRuns(data.npontos, data.splits, variant);
    p.reason = runs.reason;
    p.runs.reserve(runs.runs.size());
    // in is taken by non-const reference so its gates and speeds can be moved out. runs is not
    // used after the loop.
    for (RunInput& in : runs.runs) {
        RunProfile r;
        r.run = in.run;
        r.firstSequencia = in.firstSequencia;
        r.gates = std::move(in.gates);
        r.speeds = std::move(in.speeds);
        // A reason from splitting takes precedence, and the fit is skipped for that run.
        if (!in.reason.isEmpty())
            r.model.reason = in.reason;
        else
            r.model = fitModel(r.gates, variant);
        if (r.model.ok)
            r.fv = forceVelocity(r.model.mss, r.model.tau, data.massKg, air);
        else
            r.fv.reason = QStringLiteral("sem modelo da corrida");
        p.runs.push_back(std::move(r));
    }
    return p;
}

} // namespace zarnel::profile
