// Another program writing the store while plix captures: adds an athlete
// and stores an evaluation through the dataset layer, then says "done".
//
//   store_writer FOLDER ATHLETE NAME EVALUATION
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace zarnel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    try {
        EvaluationTables db(QString::fromLocal8Bit(argv[1]), false);
        Table& a = db.avaliados();
        a.append();
        a.fieldByName(QStringLiteral("Avaliado")).setValue(QByteArray(argv[2]).toInt());
        a.fieldByName(QStringLiteral("Nome")).setValue(QString::fromUtf8(argv[3]));
        a.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2001, 5, 4));
        a.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
        a.post();
        Table& m = db.maval();
        m.append();
        m.fieldByName(QStringLiteral("Avaliacao")).setValue(QByteArray(argv[4]).toInt());
        m.fieldByName(QStringLiteral("Observacoes")).setValue(QStringLiteral("OUTRO PROGRAMA"));
        m.post();
        std::printf("done\n");
        return 0;
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
}
