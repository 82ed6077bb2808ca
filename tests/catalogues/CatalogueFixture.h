#pragma once
// A fresh program folder with the five tables open, scripted dialogs and
// helpers that fill the catalogues.
#include "TestHome.h"
#include "catalogues/SearchState.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include <QDate>
#include <memory>

namespace zarnel::test {

struct CatalogueFixture {
    TestHome home;
    std::unique_ptr<EvaluationTables> db = std::make_unique<EvaluationTables>(home.path());
    ScriptedDialogs dialogs;
    SearchState search;

    // Values are stored as given (no upper-casing).
    void addAthlete(const QString& nome, const QDate& birth = QDate(2000, 1, 1), const QString& sexo = "M",
                    const QString& apelido = QString(), const QString& observacao = QString());
    void addGroup(const QString& temporada, const QString& observacao = QString());
    void addProtocol(int number, const QString& descricao, const QString& complemento = QString());
    // An evaluation of athlete n with its copies, a reaction row when
    // reactionMs > 0 and two 10 m splits.
    void addEvaluation(int number, int athlete, const QDate& date, double kg, int reactionMs);
    QString athleteName(int number) const; // as stored, read through a second connection
};

} // namespace zarnel::test
