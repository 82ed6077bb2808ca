// capture-sim: the capture service's side of the capture block, for demos
// and tests. See README.md.
#include "CaptureMessage.h"
#include "ServiceBlock.h"
#include "Simulator.h"
#include "common/CommandLineInfo.h"
#include "zarnel_version.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// The handler only sets this flag; everything else polls it through stopNow.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) { stopRequested = 1; }

bool stopNow() { return stopRequested != 0; }

void installSignals()
{
    // The zeroed sigaction leaves sa_flags empty, and SIGINT and SIGTERM share one handler.
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int fail(const QString& text)
{
    std::fprintf(stderr, "capture-sim: %s\n", qPrintable(text));
    return 1;
}

void describe(const QByteArray& m)
{
    // Decodes the message back through MessageView, so a dry run shows the fields as a reader
    // would see them, including any breach.
    const zarnel::MessageView v(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
    if (v.type() == zarnel::DataMessage)
        std::printf("data test=%d protocol=%d date=%d/%d/%d group=%d athlete=%d intervals=%d length=%d records=%d\n",
                    v.testNumber(), v.protocol(), v.day(), v.month(), 2000 + v.year(), v.group(), v.athlete(),
                    v.intervalsPerRun(), v.length(), v.recordCount());
    else
        std::printf("control type=%d length=%d\n", v.type(), v.length());
}

constexpr const char* kHelp = R"(Uso: %1 [opções] [SESSÃO]

Substituto do serviço de captura, para demonstrações e testes: cria o bloco
de captura, mantém-no vivo enquanto executa e grava no anel as mensagens de
um arquivo de sessão (exemplos na pasta "sessions" ao lado do programa).

  SESSÃO            arquivo de sessão (opcional)
  --pace MS         espera MS milissegundos depois de cada mensagem (padrão 0)
  --loop            repete a sessão até ser interrompido
  --renumber        com --loop, cada nova passada soma 1000 aos números dos
                    testes (módulo 65536), como o coletor numera testes novos
  --once            termina quando a sessão foi gravada e todas as mensagens
                    foram lidas
  --breach MODO     quebra o contrato: intervals0, sensor, oversize ou random
                    (repetível, ou separados por vírgula)
  --seed N          semente das quebras aleatórias (padrão 1)
  --suffix TEXTO    sufixo dos nomes do bloco (padrão: ZARNEL_SHM_SUFFIX)
  --dry-run         mostra as mensagens de uma passada e termina, sem bloco
  --help            mostra esta ajuda e termina
  --version         mostra a versão e termina
)";

} // namespace

int main(int argc, char** argv)
{
    // answerInfoRequest runs before any Qt object exists; when it yields a status, the program
    // exits with it.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"capture-sim", ZARNEL_BUILD_VERSION, kHelp, false}, false))
        return *status;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("capture-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Stand-in for the capture service: creates the capture block, keeps it alive while running "
        "and writes the messages of a session file into its ring."));
    cli.addPositionalArgument(QStringLiteral("session"), QStringLiteral("Session file (optional)."));
    const QCommandLineOption pace(QStringLiteral("pace"), QStringLiteral("Wait MS milliseconds after each message."),
                                  QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption loop(QStringLiteral("loop"), QStringLiteral("Repeat the session until stopped."));
    const QCommandLineOption renumber(QStringLiteral("renumber"),
                                      QStringLiteral("With --loop, each later pass adds 1000 to the test numbers."));
    const QCommandLineOption once(QStringLiteral("once"),
                                  QStringLiteral("Exit once the session has been written and every message taken."));
    const QCommandLineOption breach(QStringLiteral("breach"),
                                    QStringLiteral("Break the contract: intervals0, sensor, oversize or random "
                                                   "(repeatable, or comma-separated)."),
                                    QStringLiteral("MODE"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the random breaches."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption suffix(QStringLiteral("suffix"),
                                    QStringLiteral("Suffix of the block's names (default: ZARNEL_SHM_SUFFIX)."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Print the messages of one pass and exit; no block is made."));
    cli.addOptions({pace, loop, renumber, once, breach, seed, suffix, dryRun});
    cli.process(app);

    bool ok = false;
    // The pace must be a whole number of 0 or more; 0 disables pacing.
    const int paceMs = cli.value(pace).toInt(&ok);
    if (!ok || paceMs < 0)
        return fail(QStringLiteral("--pace needs a number of milliseconds"));
    const quint32 seedValue = cli.value(seed).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a non-negative number"));

    zarnel::sim::Breaches breaches;
    // Breaches accumulate: '--breach sensor,random --breach oversize' turns on three, and an
    // unknown mode ends the program.
    for (const QString& list : cli.values(breach))
        for (const QString& mode : list.split(u',', Qt::SkipEmptyParts)) {
            if (mode == u"intervals0")
                breaches.intervals0 = true;
            else if (mode == u"sensor")
                breaches.sensor = true;
            else if (mode == u"oversize")
                breaches.oversize = true;
            else if (mode == u"random")
                breaches.random = true;
            else
                return fail(QStringLiteral("unknown breach '%1'").arg(mode));
        }

    const QStringList args = cli.positionalArguments();
    if (args.size() > 1)
        return fail(QStringLiteral("one session file at most"));
    zarnel::sim::Session session;
    if (!args.isEmpty()) {
        QString error;
        if (!zarnel::sim::loadSession(args.first(), session, error))
            return fail(error);
    }
    zarnel::sim::Simulator sim(breaches, seedValue);

    // A dry run needs no block and no signal handlers. Pauses are printed rather than slept, and
    // it runs the same Simulator, so random breaches draw from the seeded generator as in a real
    // run.
    if (cli.isSet(dryRun)) {
        for (const zarnel::sim::Step& step : session.steps)
            if (step.kind == zarnel::sim::Step::Pause)
                std::printf("pause %d\n", step.value);
            else
                sim.forEachMessage(step, [](const QByteArray& m) {
                    describe(m);
                    return true;
                });
        return 0;
    }

    installSignals();
    // Without --suffix, captureNames() chooses the block's names on its own.
    zarnel::ServiceBlock block(cli.isSet(suffix) ? zarnel::captureNames(cli.value(suffix).toLocal8Bit())
                                                 : zarnel::captureNames());
    QString error;
    if (!block.open(&error))
        return fail(error);
    std::printf("capture-sim: serving %s\n", block.names().memory.constData());
    // The block may already hold messages that a previous service left unread; they are kept, and
    // only their count is reported.
    if (block.keptUnread() > 0)
        std::printf("capture-sim: %d unread messages of a stopped service kept\n", block.keptUnread());
    std::fflush(stdout);

    if (!args.isEmpty()) {
        // A session that neither writes nor waits would make the loop spin.
        const bool waits = std::any_of(session.steps.begin(), session.steps.end(), [](const zarnel::sim::Step& s) {
            return s.kind == zarnel::sim::Step::Pause && s.value > 0;
        });
        // Looping repeats only when a pass writes something or has a pause longer than 0 ms.
        // Otherwise each pass would return at once and the loop would spin.
        const bool repeat = cli.isSet(loop) && (session.messageCount() > 0 || waits);
        bool more = true;
        int pass = 0;
        do {
            // Passes count from 0, so the first pass sends the file's numbers and the third adds
            // 2000.
            if (cli.isSet(renumber))
                sim.setNumberOffset(zarnel::sim::Simulator::passOffset(pass++));
            // The do-while writes the session at least once, even without --loop.
            more = sim.play(session, block, paceMs, stopNow);
        } while (more && repeat && !stopNow());
        // more is false only when a stop cut the pass short, so 'session written' is printed only
        // for a complete pass.
        if (more) {
            std::printf("capture-sim: session written\n");
            std::fflush(stdout);
        }
        if (more && cli.isSet(once)) {
            // --once waits, checking every 10 ms, until readers have taken every message, then
            // removes the block and exits; a stop signal also ends the wait.
            while (block.unread() > 0 && zarnel::sim::napFor(10, stopNow)) {
            }
            block.remove();
            return 0;
        }
    }
    // Stay the running service until told to stop.
    while (zarnel::sim::napFor(100, stopNow)) {
    }
    // Reached after a stop signal, or at once when a stop cut the session short, since napFor then
    // returns false immediately.
    block.remove();
    std::printf("capture-sim: stopped, block removed\n");
    return 0;
}
