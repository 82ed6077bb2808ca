#pragma once
// An athlete's profile over time: one point per profiled evaluation (its
// best run by PMAX), in date order.
#include "EvaluationProfile.h"
#include <vector>

namespace zarnel::profile {

struct TrendPoint {
    int avaliacao = 0;
    QDate data;
    int run = 0;
    double mss = 0;
    double mac = 0;
    double pmax = 0;
};

// Evaluations without a fitted run, or without a date, give no point.
// Same dates keep the evaluations' number order.
std::vector<TrendPoint> trendOf(const std::vector<EvaluationProfile>& profiles);

class ProfileReader;
// The trend of one athlete's stored evaluations.
std::vector<TrendPoint> athleteTrend(ProfileReader& reader, int avaliado, Variant variant, const AirConditions& air);

} // namespace zarnel::profile
