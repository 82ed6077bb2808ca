// sprint-profile: prints the sprint profiles of stored evaluations.
#include "SprintProfileTool.h"
#include "common/CommandLineInfo.h"
#include "zarnel_version.h"
#include <QCoreApplication>

namespace {

constexpr const char* kHelp = R"(Uso: %1 [--home PASTA] (--evaluation N | --athlete N | --all) [--model simples|correcao] [--json]

Mostra o perfil de cada corrida das avaliações guardadas: o modelo
mono-exponencial (MSS, tau, MAC, PMAX) e, com a massa, o perfil
força-velocidade horizontal. Sem --json, uma tabela separada por TAB.

  --home PASTA            pasta de dados com o zarnel.db
  --evaluation N          a avaliação N
  --athlete N             todas as avaliações do avaliado N
  --all                   todas as avaliações
  --model simples|correcao  o modelo (padrão simples)
  --json                  saída em JSON
  --help                  mostra esta ajuda e termina
  --version               mostra a versão e termina
)";

} // namespace

// Answers the information requests first, then hands the rest of the command line to
// runSprintProfile and returns its status.
int main(int argc, char** argv)
{
    // An answered request returns its status before any QCoreApplication is built.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"sprint-profile", ZARNEL_BUILD_VERSION, kHelp, true}, false))
        return *status;
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, as runSprintProfile expects its args without it; output and
    // messages go to the process's stdout and stderr.
    return zarnel::profile::runSprintProfile(QCoreApplication::arguments().mid(1), stdout, stderr);
}
