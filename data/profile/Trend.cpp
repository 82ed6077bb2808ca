/*
 * Builds an athlete's trend. athleteTrend profiles each stored evaluation the reader hands over,
 * and trendOf keeps each profile's best run and orders the points by date.
 */
#include "Trend.h"
#include "ProfileReader.h"
#include <algorithm>

namespace zarnel::profile {

std::vector<TrendPoint> trendOf(const std::vector<EvaluationProfile>& profiles)
{
    std::vector<TrendPoint> points;
    for (const EvaluationProfile& p : profiles) {
        const RunProfile* best = p.bestRun();
        if (!best || !p.data.isValid())
            continue;
        points.push_back({p.avaliacao, p.data, best->run, best->model.mss, best->model.mac, best->model.pmax});
    }
    // The evaluation number breaks date ties, and the stable sort keeps equal pairs in input
    // order.
    std::stable_sort(points.begin(), points.end(), [](const TrendPoint& a, const TrendPoint& b) {
        return a.data != b.data ? a.data < b.data : a.avaliacao < b.avaliacao;
    });
    return points;
}

std::vector<TrendPoint> athleteTrend(ProfileReader& reader, int avaliado, Variant variant, const AirConditions& air)
{
    std::vector<EvaluationProfile> profiles;
    reader.athlete(avaliado, [&](const EvaluationData& d) {
        // The force-velocity profile plays no part in the trend.
        EvaluationData modelOnly = d;
        modelOnly.massKg = 0;
        profiles.push_back(profileEvaluation(modelOnly, variant, air));
    });
    return trendOf(profiles);
}

} // namespace zarnel::profile
