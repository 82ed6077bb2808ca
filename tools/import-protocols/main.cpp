// import-protocols: adds a laboratory's protocols to the store from a
// tab-delimited file (number TAB description [TAB complement]).
#include "data/EvaluationTables.h"
#include "data/ProtocolSeed.h"
#include "data/Store.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Importa protocolos de um arquivo separado por tabulações: uma linha por protocolo, "
        "número<TAB>descrição[<TAB>complemento]. Protocolos novos são incluídos; os já "
        "cadastrados recebem a nova descrição e o novo complemento."));
    p.addHelpOption();
    const QCommandLineOption home({"d", "home"},
                                  QStringLiteral("Pasta do programa com zarnel.db (padrão: ZARNEL_HOME ou a pasta deste programa)."),
                                  QStringLiteral("pasta"));
    p.addOption(home);
    p.addPositionalArgument(QStringLiteral("arquivo"), QStringLiteral("Arquivo de protocolos."));
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "import-protocols: informe um arquivo de protocolos (--help para ajuda)\n");
        return 2;
    }
    try {
        // The whole file is checked before the store is touched.
        const QList<zarnel::ProtocolEntry> entries = zarnel::readProtocolFile(p.positionalArguments().first());
        zarnel::EvaluationTables db(p.value(home));
        const zarnel::ImportCount n = zarnel::importProtocols(db.store(), entries);
        std::printf("%d protocolo(s) incluído(s), %d atualizado(s) em %s\n", n.inserted, n.replaced,
                    qPrintable(db.store().fileName()));
    } catch (const zarnel::StoreError& e) {
        std::fprintf(stderr, "import-protocols: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
