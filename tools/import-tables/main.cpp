// import-tables: imports another installation's five tables into the store.
#include "ImportTablesTool.h"
#include "common/CommandLineInfo.h"
#include "zarnel_version.h"
#include <QCoreApplication>

namespace {

// Help text handed to answerInfoRequest; its options and exit statuses must stay in line with what
// runImportTables accepts and returns.
constexpr const char* kHelp = R"(Uso: %1 --from PASTA [--home PASTA] [--dry-run] [--json]

Importa as cinco tabelas de outra instalação (protocolos.db, grupos.db,
avaliados.db, maval.DB e saval.db, com qualquer caixa nos nomes, e os seus
arquivos de memorandos .mb) para o banco de dados dos programas, em uma só
transação: ou tudo o que pode ser importado entra, ou nada. Os textos são
convertidos da página de código das tabelas; as figuras gravadas (velocidades,
acelerações, totais) entram como estão e são conferidas com o recálculo a
partir das parciais. A pasta de origem e os seus arquivos só são lidos.

Nada do banco é substituído. Linhas com número que o banco já tem são
listadas; ao importar, o programa pergunta na entrada padrão se importa as
demais e mantém as do banco ("s") ou se para sem gravar nada (qualquer
outra resposta, ou o fim da entrada). Linhas com valor fora das regras do
campo, chave repetida nas tabelas ou parciais sem a sua avaliação são
informadas com a tabela e a linha e ficam de fora, com a avaliação inteira.

  --from PASTA  pasta com as tabelas a importar
  --home PASTA  pasta de dados com o zarnel.db (padrão: a pasta de dados dos
                programas; com ZARNEL_DATABASE, o servidor PostgreSQL)
  --dry-run     só confere e mostra o que seria importado; nada é gravado
  --json        o relatório em JSON na saída padrão
  --help        mostra esta ajuda e termina
  --version     mostra a versão e termina

Saída 0: importado (ou simulado); 1: nada foi gravado (tabela danificada,
banco recusado, números que o banco já tem, cancelado); 2: linha de comando
errada.
)";

} // namespace

int main(int argc, char** argv)
{
    // Help and version requests are answered before any Qt application exists; when a status comes
    // back, main returns it as the exit code.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"import-tables", ZARNEL_BUILD_VERSION, kHelp, true}, false))
        return *status;
    // QCoreApplication::arguments below needs the application object.
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's name, as runImportTables expects, and the tool writes to stdout,
    // sends messages to stderr and reads answers from stdin.
    return zarnel::runImportTables(QCoreApplication::arguments().mid(1), stdout, stderr, stdin);
}
