// import-protocols: adds a laboratory's protocols to the store from a
// tab-delimited file (number TAB description [TAB complement]).
#include "common/CommandLineInfo.h"
#include "data/EvaluationTables.h"
#include "data/ProtocolSeed.h"
#include "data/Store.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include "zarnel_version.h"
#include <cstdio>

namespace {

// The %1 placeholder is passed to answerInfoRequest with the program name.
constexpr const char* kHelp = R"(Uso: %1 [--home PASTA] [--database ENDERECO] ARQUIVO

Importa protocolos de um arquivo separado por tabulações (UTF-8 ou
Windows-1252): uma linha por protocolo, número (0 a 128)<TAB>descrição (até
50 caracteres)[<TAB>complemento]. Protocolos novos são incluídos; os já
cadastrados recebem a nova descrição e o novo complemento. O arquivo inteiro
é conferido antes: uma linha errada é informada com o seu número e nada é
gravado.

  -d, --home PASTA  pasta de dados com o zarnel.db (padrão: a pasta de dados
                    dos programas)
  --database ENDERECO
                    importa para um servidor PostgreSQL (endereço como o de
                    ZARNEL_DATABASE); sem esta opção importa sempre para o
                    zarnel.db da pasta, mesmo com ZARNEL_DATABASE definido
  --help            mostra esta ajuda e termina
  --version         mostra a versão e termina
)";

} // namespace

int main(int argc, char** argv)
{
    // Answers --help and --version before the application object exists.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"import-protocols", ZARNEL_BUILD_VERSION, kHelp, true}, false))
        return *status;
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Importa protocolos de um arquivo separado por tabulações: uma linha por protocolo, "
        "número<TAB>descrição[<TAB>complemento]. Protocolos novos são incluídos; os já "
        "cadastrados recebem a nova descrição e o novo complemento."));
    const QCommandLineOption home({"d", "home"},
                                  QStringLiteral("Pasta do programa com zarnel.db (padrão: ZARNEL_HOME ou a pasta deste programa)."),
                                  QStringLiteral("pasta"));
    p.addOption(home);
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Servidor PostgreSQL (nunca tirado de ZARNEL_DATABASE)."),
                                      QStringLiteral("endereco"));
    p.addOption(database);
    p.addPositionalArgument(QStringLiteral("arquivo"), QStringLiteral("Arquivo de protocolos."));
    p.process(app);
    // Exactly one file is required; anything else exits with status 2 before any file or store is
    // opened.
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "import-protocols: informe um arquivo de protocolos (--help para ajuda)\n");
        return 2;
    }
    try {
        // The whole file is checked before the store is touched.
        const QList<zarnel::ProtocolEntry> entries = zarnel::readProtocolFile(p.positionalArguments().first());
        // Only where the command line says, never a server the environment names.
        zarnel::EvaluationTables db(zarnel::StorePlace::named(p.value(home), p.value(database)));
        // The counts separate newly inserted protocol numbers from existing numbers whose text was
        // replaced.
        const zarnel::ImportCount n = zarnel::importProtocols(db.store(), entries);
        std::printf("%d protocolo(s) incluído(s), %d atualizado(s) em %s\n", n.inserted, n.replaced,
                    qPrintable(db.store().fileName()));
    } catch (const zarnel::StoreError& e) {
        // A store error or a file error ends the run with exit status 1.
        std::fprintf(stderr, "import-protocols: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
