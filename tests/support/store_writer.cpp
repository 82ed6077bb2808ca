// A second program writing the store while a test has it open:
//   store_writer <folder> athlete <number> <name>
//   store_writer <folder> evaluation <number> <athlete>
#include "data/EvaluationTables.h"
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace zarnel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    try {
        EvaluationTables db(a[1]);
        if (a[2] == QLatin1String("athlete")) {
            Table& t = db.avaliados();
            t.append();
            t.fieldByName(QStringLiteral("Avaliado")).setValue(a[3].toInt());
            t.fieldByName(QStringLiteral("Nome")).setValue(a[4]);
            t.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
            t.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2001, 2, 3));
            t.post();
        } else if (a[2] == QLatin1String("evaluation")) {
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
        } else {
            return 2;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.userText()));
        return 1;
    }
    return 0;
}
