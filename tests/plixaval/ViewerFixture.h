#pragma once
// A program folder with athletes and evaluations for the viewer's tests.
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QList>
#include <QPair>
#include <memory>

namespace zarnel::test {

struct EvaluationSpec {
    int number = 0;
    int athlete = 0;
    int reactionMs = 0;                 // 0 = no reaction row
    QList<QPair<int, int>> splits;      // metres, milliseconds
    int qtdcorridas = 1;
    int distanciatotal = -1;            // -1: the sum of the splits
    double mass = 0;
    int tempototal = -1;                // -1: the sum of the split times
    QString observation;
};

struct ViewerFixture {
    TestHome home;
    std::unique_ptr<EvaluationTables> db = std::make_unique<EvaluationTables>(home.path());

    void addAthlete(int n, const QString& name);
    void addEvaluation(const EvaluationSpec& e);
    // The six sprints of 35 m in 5000 to 5500 ms, 70 kg.
    static EvaluationSpec rastSeries(int number, int athlete);
};

} // namespace zarnel::test
