#pragma once
// plix on a store the test fills first: three athletes named alike, two
// groups and two evaluations (the second of type "Telemetria").
#include "PlixFixture.h"
#include "TestStore.h"
#include "UserActions.h"
#include "data/Table.h"
#include <QMenuBar>

namespace zarnel::test {

// plix on a store the test fills first. The store is made after the
// fixture, so its folder is the one plix opens (the last ZARNEL_HOME set).
struct PlixOnStore {
    PlixFixture fx;
    TestStore store;

    PlixOnStore()
    {
        store.addAthlete(QStringLiteral("PAULA PEREIRA"), QDate(2004, 5, 6), QStringLiteral("F"),
                         QStringLiteral("PAULINHA"));
        store.addAthlete(QStringLiteral("PAULA OLIVEIRA"), QDate(2005, 7, 8), QStringLiteral("F"),
                         QStringLiteral("OLIVEIRINHA"));
        store.addAthlete(QStringLiteral("PAULA CARVALHO"), QDate(2003, 1, 2), QStringLiteral("F"),
                         QStringLiteral("CARVALHINHO"));
        store.addGroup(QStringLiteral("FUTEBOL FEMININO SUB-17"), QStringLiteral("2024"));
        store.addGroup(QStringLiteral("FUTEBOL FEMININO SUB-20"), QStringLiteral("2024"));
        store.addAthleteEvaluation(1, 1, QDate(2024, 3, 1), 58.5, 160);
        store.addAthleteEvaluation(2, 2, QDate(2024, 3, 2), 61.0, 171);
        Table& m = store.db->maval();
        m.findKey(2);
        m.edit();
        m.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Telemetria"));
        m.post();
    }

    TForm1* main() const { return fx.w.get(); }
    void openSpreadsheetFromTheMenu() { chooseMenuItem(main()->menuBar(), main()->Planilhadedados1); }
};

} // namespace zarnel::test
