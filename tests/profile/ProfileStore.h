#pragma once
// A program folder with athletes and sprint evaluations for the profile's
// tests: splits made from known model parameters, stored as recording does.
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <memory>

namespace zarnel::test {

struct SprintSpec {
    int number = 0;
    int athlete = 1;
    QDate date = QDate(2024, 3, 1);
    double mass = 70;
    int npontos = 0;                 // 0: all splits make one run
    int reactionMs = 0;              // 0: no reaction row
    QList<QPair<int, int>> splits;   // metres, milliseconds
};

// Split lengths and whole-millisecond times of a run with the model's
// parameters over the given split lengths.
QList<QPair<int, int>> modelSplits(double mss, double mac, const QList<int>& lengths);

struct ProfileStore {
    TestHome home;
    std::unique_ptr<EvaluationTables> db = std::make_unique<EvaluationTables>(home.path());

    void addAthlete(int n, const QString& name);
    void addSprint(const SprintSpec& s);
    // Closes the tables so another program (or window) has the store alone.
    void close() { db.reset(); }
};

} // namespace zarnel::test
