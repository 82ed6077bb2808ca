#pragma once
// Fills a store with realistic catalogues and evaluations with splits, for
// demos and benchmarks. Figures follow the suite's own rules.
#include <QString>

namespace zarnel {

class Store;

struct FixtureOptions {
    int protocols = 4;
    int groups = 6;
    int athletes = 60;
    int evaluations = 200;
    int firstEvaluation = 1;
    quint32 seed = 2024;
};

// Appends the catalogues (when empty) and the evaluations in one transaction.
// Returns the number of saval rows written. Throws StoreError on failure.
int generateFixture(Store& store, const FixtureOptions& options);

} // namespace zarnel
