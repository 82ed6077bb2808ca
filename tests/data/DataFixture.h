#pragma once
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <memory>

namespace zarnel::test {

// A fresh program folder with the five tables open.
struct DataFixture {
    TestHome home;
    std::unique_ptr<EvaluationTables> db = std::make_unique<EvaluationTables>(home.path());

    void addAthlete(int n, const QString& name, const QDate& birth, const QString& sexo = QStringLiteral("M"));
    void addGroup(const QString& temporada, const QString& obs = QString());
    // An evaluation with a reaction row (0 = none) and splits (metres, ms).
    void addEvaluation(int number, int npontos, int reactionMs, const QList<QPair<int, int>>& splits,
                       const QDate& date = QDate(2024, 3, 1));
};

} // namespace zarnel::test
