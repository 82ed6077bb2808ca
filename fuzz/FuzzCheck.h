#pragma once
// A property a fuzz target checks: when it fails the input is a fault, so
// the process aborts and libFuzzer (or the corpus replay) keeps the input.
#include <QString>
#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void fuzzCheck(bool holds, const QString& what)
{
    if (!holds)
        fuzzCheck(false, what.toUtf8().constData());
}
