#pragma once
// The one store builder of the tests: a fresh program folder with the five
// tables open, and helpers that fill catalogues and evaluations the way the
// programs do.
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <memory>

namespace zarnel::test {

struct TestStore {
    TestHome home;
    std::unique_ptr<EvaluationTables> db = std::make_unique<EvaluationTables>(home.path());

    // An athlete with the given number.
    void addAthlete(int n, const QString& nome, const QDate& birth, const QString& sexo = QStringLiteral("M"));
    // An athlete numbered by the table, with sport and position filled in;
    // values are stored as given (no upper-casing).
    void addAthlete(const QString& nome, const QDate& birth = QDate(2000, 1, 1), const QString& sexo = QStringLiteral("M"),
                    const QString& apelido = QString(), const QString& observacao = QString());
    void addGroup(const QString& temporada, const QString& observacao = QString());
    void addProtocol(int number, const QString& descricao, const QString& complemento = QString());

    // An evaluation with a reaction row (0 = none) and splits (metres, ms)
    // whose figures are computed as recording does; no aggregates.
    void addEvaluation(int number, int npontos, int reactionMs, const QList<QPair<int, int>>& splits,
                       const QDate& date = QDate(2024, 3, 1));
    // An evaluation of athlete n with its copies of the catalogue, a reaction
    // row when reactionMs > 0, two 10 m splits and its aggregates.
    void addAthleteEvaluation(int number, int athlete, const QDate& date, double kg, int reactionMs);

    // The athlete's name as stored, read through a second connection.
    QString athleteName(int number) const;
};

} // namespace zarnel::test
