// capture-service: reads open timing hardware over the serial port and
// writes each test into the capture block for plix.
#include "Headless.h"
#include "window/OperatorApp.h"
#include "common/CommandLineInfo.h"
#include "zarnel_version.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

// The usage text given to answerInfoRequest below. Its first line keeps a %1 placeholder instead
// of a fixed program name. Its timeout limit of 134 s is the same maximum the operator window's
// timeout spin box allows.
constexpr const char* kHelp = R"(Uso: %1 [--headless --port PORTA --device timer|controller --protocol P --group G --athlete A --gates 0,10,20,30,40 --start first-gate|leave-beam --min-gap-ms N [--terminals 1,2,3,4,5] [--timeout-s S]]

Serviço de captura: lê o cronômetro ou o controlador das fotocélulas pela
porta serial e entrega cada teste ao Zarnel - Cronometragem pelo bloco de
captura. Sem --headless abre a janela do operador, onde se escolhem a porta,
o dispositivo, o protocolo, o grupo, o avaliado, o arranjo das fotocélulas e
o modo de partida. Inicie-o antes do Zarnel - Cronometragem.

  --headless          sem janela: arma cada teste sozinho, escreve uma linha
                      por teste enviado ou descartado e roda até SIGTERM
  --port PORTA        a porta serial (/dev/ttyUSB0...) ou auto: procura em
                      /dev/ttyUSB* e /dev/ttyACM* o dispositivo que responde
  --device TIPO       timer: o cronômetro aberto de um canal (fotocélulas em
                      série, por cabo); controller: o controlador sem fio
                      (um terminal por fotocélula, telemetria)
  --protocol P        o número do protocolo (0 a 128; por telemetria 0 a 127)
  --group G           o número do grupo (0 a 255)
  --athlete A         o número do avaliado (0 a 65535)
  --gates LISTA       as distâncias das fotocélulas desde a partida, em
                      metros, na ordem da corrida
  --terminals LISTA   com o controlador: o terminal de cada fotocélula, na
                      mesma ordem
  --start MODO        first-gate: o tempo começa no primeiro corte da
                      primeira fotocélula; leave-beam: o avaliado parte de
                      dentro do feixe (ou sobre o contato) e o tempo começa
                      quando ele o libera
  --min-gap-ms N      cortes até N ms depois do primeiro corte de uma
                      passagem pertencem a ela (padrão 300)
  --timeout-s S       uma corrida que não termina em S segundos é descartada
                      (padrão 60, no máximo 134)
  --help              mostra esta ajuda e termina
  --version           mostra a versão e termina

O usuário precisa do grupo dialout para abrir a porta serial.
)";

} // namespace

int main(int argc, char** argv)
{
    // A status from answerInfoRequest ends the program at once, before any Qt application object
    // exists. The help text lists --help and --version as options that print something and end.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"capture-service", ZARNEL_BUILD_VERSION, kHelp, true}, false))
        return *status;
    // --headless may appear anywhere among the arguments. A plain scan finds it before Qt parses
    // anything, because it decides which application class is built: QCoreApplication needs no
    // display, QApplication does.
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless |= std::string_view(argv[i]) == "--headless";
    if (headless) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("capture-service"));
        QString error;
        // mid(1) drops the program name; --headless itself stays in the list parseHeadless reads.
        // On failure parseHeadless fills error, which is printed with a pointer to --help.
        const auto setup = zarnel::service::parseHeadless(QCoreApplication::arguments().mid(1), &error);
        if (!setup) {
            std::fprintf(stderr, "capture-service: %s (--help para ajuda)\n", qPrintable(error));
            // Status 2 marks bad arguments in both modes, apart from whatever runHeadless or
            // runOperatorWindow return.
            return 2;
        }
        // In headless mode the exit status is what runHeadless returns; it is given stdout for its
        // lines and stderr for errors.
        return zarnel::service::runHeadless(app, *setup, stdout, stderr);
    }
    QApplication app(argc, argv);
    // In window mode any argument besides the program name is refused rather than ignored. The
    // window restores its own saved choices, so a port, a device or any other option given here
    // would have no effect.
    if (app.arguments().size() > 1) {
        std::fprintf(stderr, "capture-service: sem --headless, os argumentos não são usados: a janela guarda as "
                             "escolhas (--help para ajuda)\n");
        return 2;
    }
    return zarnel::service::runOperatorWindow(app);
}
