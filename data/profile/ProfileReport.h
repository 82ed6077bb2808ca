#pragma once
// The profiles as text for other programs: a tab-delimited table (one line
// per run, comma decimals as everywhere in the suite) or JSON.
#include "EvaluationProfile.h"
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zarnel::profile {

class ProfileTable {
public:
    // The header line, ending in a line feed.
    static QString header();
    // One line per run (one line with the reason when the evaluation has none).
    static QString lines(const EvaluationProfile& p);
};

// {"avaliacao": 12, ..., "corridas": [...]}; figures that do not exist are null.
QJsonObject profileJson(const EvaluationProfile& p);
// {"modelo": ..., "ambiente": {...}, "avaliacoes": [...]} as the tool prints it.
QJsonObject reportJson(Variant variant, const AirConditions& air, const QJsonArray& evaluations);

} // namespace zarnel::profile
