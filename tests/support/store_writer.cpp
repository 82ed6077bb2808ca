// A second program writing the store while a test has it open:
//   store_writer <folder> athlete <number> <name>
//   store_writer <folder> evaluation <number> <athlete>
//   store_writer <folder> group <number> <temporada>
//   store_writer <folder> delete <table> <key>       (an evaluation goes with its splits)
//   store_writer <folder> set <table> <key> <field> <value>
//   store_writer <folder> hold    (the write lock, from "locked" until stdin closes)
// each with an optional "--database ADDRESS": the server to write, never
// one the environment names (without it, zarnel.db in the folder).
#include "ChildStore.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace zarnel;

namespace {

Table& tableNamed(EvaluationTables& db, const QString& name)
{
    if (name == QLatin1String("maval"))
        return db.maval();
    if (name == QLatin1String("avaliados"))
        return db.avaliados();
    if (name == QLatin1String("grupos"))
        return db.grupos();
    if (name == QLatin1String("protocolos"))
        return db.protocolos();
    throw Error(QStringLiteral("unknown table ") + name);
}

int run(const QStringList& a, const QString& database)
{
    EvaluationTables db(test::childStorePlace(a[1], database));
    const QString& what = a[2];
    if (what == QLatin1String("athlete") && a.size() == 5) {
        Table& t = db.avaliados();
        t.append();
        t.fieldByName(QStringLiteral("Avaliado")).setValue(a[3].toInt());
        t.fieldByName(QStringLiteral("Nome")).setValue(a[4]);
        t.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
        t.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2001, 2, 3));
        t.post();
    } else if (what == QLatin1String("evaluation") && a.size() == 5) {
        Table& m = db.maval();
        m.append();
        m.fieldByName(QStringLiteral("Avaliacao")).setValue(a[3].toInt());
        m.fieldByName(QStringLiteral("AvaliadoN")).setValue(a[4].toInt());
        m.fieldByName(QStringLiteral("Data")).setValue(QDate(2024, 5, 6));
        m.post();
        Table& s = db.saval();
        for (int i = 1; i <= 3; ++i) {
            s.append();
            s.fieldByName(QStringLiteral("Sequencia")).setValue(i);
            s.fieldByName(QStringLiteral("Metros")).setValue(10);
            s.fieldByName(QStringLiteral("Milisegundos")).setValue(1500 + i);
            s.post();
        }
    } else if (what == QLatin1String("group") && a.size() == 5) {
        Table& g = db.grupos();
        g.append();
        g.fieldByName(QStringLiteral("Grupo")).setValue(a[3].toInt());
        g.fieldByName(QStringLiteral("Temporada")).setValue(a[4]);
        g.post();
    } else if (what == QLatin1String("delete") && a.size() == 5) {
        Table& t = tableNamed(db, a[3]);
        if (!t.findKey(a[4].toInt()))
            return 3;
        Transaction tx(t.store());
        if (&t == &db.maval())
            db.saval().deleteAll();
        t.deleteRecord();
        tx.commit();
    } else if (what == QLatin1String("set") && a.size() == 7) {
        Table& t = tableNamed(db, a[3]);
        if (!t.findKey(a[4].toInt()))
            return 3;
        t.edit();
        t.fieldByName(a[5]).setAsString(a[6]);
        t.post();
    } else if (what == QLatin1String("hold") && a.size() == 3) {
        Transaction tx(db.store());
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        tx.commit();
    } else {
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments();
    const QString database = test::takeDatabaseArgument(a);
    if (a.size() < 3)
        return 2;
    try {
        return run(a, database);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.userText()));
        return 1;
    }
}
