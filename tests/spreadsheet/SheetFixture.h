#pragma once
// A fresh program folder with the tables open and scripted dialogs, and a
// quick way to store evaluations with chosen header values and splits.
#include "TestStore.h"
#include "common/ScriptedDialogs.h"
#include <QDate>
#include <QVariantMap>
#include <memory>

namespace zarnel::test {

struct Split {
    int metres = 10;
    int ms = 1000;
};

struct SheetFixture : TestStore {
    ScriptedDialogs dialogs;

    // An evaluation with the given maval values (field name -> value) and,
    // when splits are given, its split rows computed by the capture rules
    // (a reaction row first when reactionMs > 0) and its aggregates.
    void addEvaluation(int number, const QVariantMap& values, const QList<Split>& splits = {},
                       int npontos = 0, int reactionMs = 0);
    // Number of rows of a table as another connection sees them.
    int storedRows(const QString& table, const QString& where = QString()) const;
};

} // namespace zarnel::test
