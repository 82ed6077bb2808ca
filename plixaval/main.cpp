// plixaval, the athlete viewer.
#include "ViewerApp.h"
#include "common/CommandLineInfo.h"
#include "common/Translations.h"
#include "zarnel_version.h"

namespace {

constexpr const char* kHelp = R"(Uso: %1

Zarnel - Avaliados: as avaliações de um avaliado, as parciais e os
resultados da avaliação atual, o gráfico das avaliações selecionadas e a
análise RAST de uma série de tiros de 35 metros.

  --help        mostra esta ajuda e termina
  --version     mostra a versão e termina

Variáveis de ambiente:
  ZARNEL_HOME   pasta de dados
)";

} // namespace

int main(int argc, char** argv)
{
    // When the arguments ask for help or the version, answerInfoRequest answers and gives a
    // status, and main returns it before any application object exists.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"plixaval", ZARNEL_BUILD_VERSION, kHelp, true}, true))
        return *status;
    // The object is restored right after the application is constructed, so whatever it sets holds
    // only during that construction, not while the viewer runs.
    zarnel::PortugueseSystemLocale portuguese;
    zarnel::viewer::ViewerApplication app(argc, argv);
    portuguese.restore();
    return zarnel::viewer::runViewer(app);
}
