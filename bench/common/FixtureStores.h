#pragma once
// Stores of many evaluations for in-process benchmarks, one per size for the
// whole run, in a temporary folder: a copy of the store kept in
// ZARNEL_BENCH_STORES/<size> (as bench_windows keeps them) when there is
// one, made by the fixture generator otherwise. Benchmarks may write to
// them; the kept stores stay as they were.
#include <QString>

namespace zarnel::bench {

// The folder of the store (its zarnel.db); empty, with error set, when it
// could not be made.
QString fixtureStore(int evaluations, QString* error = nullptr);

} // namespace zarnel::bench
