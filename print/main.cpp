// print, the report printer of the suite.
#include "PrinterApp.h"
#include "common/CommandLineInfo.h"
#include "common/Guard.h"
#include "common/Translations.h"
#include "zarnel_version.h"

namespace {

constexpr const char* kHelp = R"(Uso: %1

Zarnel - Relatórios: relatórios das avaliações selecionadas, listas e
exportação de dados. Os relatórios e as listas são gravados como pacotes que
se mostram sozinhos (impresso.exe) na pasta "relatorios" da pasta de dados;
o visualizador mlq.dll precisa estar ao lado do programa.

  --help        mostra esta ajuda e termina
  --version     mostra a versão e termina

Variáveis de ambiente:
  ZARNEL_HOME   pasta de dados
)";

} // namespace

int main(int argc, char** argv)
{
    // When an info request such as --help or --version was answered, its status is the exit code
    // and no application is built.
    if (const auto status = zarnel::answerInfoRequest(argc, argv, {"print", ZARNEL_BUILD_VERSION, kHelp, true}, true))
        return *status;
    // The Portuguese locale is in force while the application object is built and is restored
    // before the printer runs.
    zarnel::PortugueseSystemLocale portuguese;
    zarnel::GuardedApplication app(argc, argv);
    portuguese.restore();
    return zarnel::runPrinter(app);
}
