// plix, the main program of the suite.
#include "PlixApp.h"
#include "common/CommandLineInfo.h"
#include "common/Guard.h"
#include "common/Translations.h"
#include "zarnel_version.h"

namespace {

constexpr const char* kHelp = R"(Uso: %1 [JANELA]

Zarnel - Cronometragem: o programa principal da suíte. Recebe os testes do
serviço de captura, guarda as avaliações, mostra a curva de velocidade e
mantém os cadastros de protocolos, grupos e avaliados; abre os Relatórios e
os Avaliados.

  JANELA        identificador decimal de uma janela X11 que o programa pede
                para fechar ao terminar (opcional)
  --help        mostra esta ajuda e termina
  --version     mostra a versão e termina

Variáveis de ambiente:
  ZARNEL_HOME             pasta de dados
  ZARNEL_STARTUP_WAIT_MS  espera ao iniciar, em milissegundos (0 a 600000;
                          padrão 5000)
  ZARNEL_SHM_SUFFIX       sufixo dos nomes do bloco de captura
)";

} // namespace

// Help and version requests are answered, and the program returns, before any locale or
// application object exists.
int main(int argc, char** argv)
{
    // A window id stays a window id: only an exact option is answered.
    if (const auto status = zarnel::answerInfoRequest(argc, argv, {"plix", ZARNEL_BUILD_VERSION, kHelp, true}, true))
        return *status;
    // The locale object is created before GuardedApplication, so the application is constructed
    // while it is in effect; restore is called only after the application exists.
    zarnel::PortugueseSystemLocale portuguese;
    zarnel::GuardedApplication app(argc, argv);
    portuguese.restore();
    // Whatever runPlix returns becomes the process's exit code.
    return zarnel::runPlix(app);
}
