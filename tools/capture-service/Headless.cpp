/*
 * Runs the capture service without a window. parseHeadless turns "--name value" or "--name=value"
 * arguments into a HeadlessSetup, checking each range and finally the same setupProblem the
 * session applies. runHeadless opens the shared block, checks the chosen athlete and group against
 * the store, then drives a CaptureSession with auto-arm on until the event loop quits. Sent and
 * discarded tests become one line each on out, while device status, warnings and refusals go to
 * err. A termination signal shuts the session down and quits the loop, after which the link is
 * closed and the block removed.
 */
#include "Headless.h"
#include "ServiceBlock.h"
#include "ServiceSettings.h"
#include "StoreCatalogue.h"
#include "common/ProgramFolder.h"
#include "common/TerminationSignal.h"
#include <QCoreApplication>
#include <QStringList>

namespace zarnel::service {

namespace {

struct Option {
    const char* name;
    bool required;
};
// Options marked false get defaults in parseHeadless, except terminals, which parseHeadless
// demands when the device is a controller.
constexpr Option kOptions[] = {
    {"port", true}, {"device", true}, {"protocol", true}, {"group", true}, {"athlete", true}, {"gates", true},
    {"start", true}, {"min-gap-ms", false}, {"terminals", false}, {"timeout-s", false},
};

std::optional<int> integer(const QString& text, int low, int high)
{
    bool ok = false;
    // Trimmed, so " 5" parses; text such as "5x" fails toInt and gives nullopt, as does any value
    // outside low..high.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

void say(std::FILE* f, const QString& text)
{
    // Written as UTF-8 and flushed per line, so a reader at the other end of a pipe sees each line
    // at once.
    std::fputs(text.toUtf8().constData(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

} // namespace

std::optional<HeadlessSetup> parseHeadless(const QStringList& arguments, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<HeadlessSetup> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QMap<QString, QString> values;
    for (int i = 0; i < arguments.size(); ++i) {
        QString a = arguments.at(i);
        // --headless is skipped wherever it appears.
        if (a == u"--headless")
            continue;
        if (!a.startsWith(u"--"))
            return fail(QStringLiteral("argumento não reconhecido: %1").arg(a));
        a = a.mid(2);
        QString value;
        const qsizetype eq = a.indexOf(u'=');
        // "--gates=10,20" splits at the first '=' only; otherwise the next argument is the value
        // even if it starts with "--", so "--port --device" gives port the value "--device".
        if (eq >= 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            return fail(QStringLiteral("falta o valor de --%1").arg(a));
        }
        const bool known = std::any_of(std::begin(kOptions), std::end(kOptions),
                                       [&](const Option& o) { return a == QLatin1String(o.name); });
        if (!known)
            return fail(QStringLiteral("opção desconhecida: --%1").arg(a));
        // A repeated option keeps its last value, since QMap::insert replaces.
        values.insert(a, value);
    }
    for (const Option& o : kOptions)
        if (o.required && !values.contains(QLatin1String(o.name)))
            return fail(QStringLiteral("falta --%1").arg(QLatin1String(o.name)));

    HeadlessSetup s;
    s.port = values.value(QStringLiteral("port"));
    if (s.port.isEmpty())
        return fail(QStringLiteral("--port precisa de um caminho (ou auto)"));
    const QString device = values.value(QStringLiteral("device"));
    if (device == u"timer")
        s.device = DeviceKind::Timer;
    else if (device == u"controller")
        s.device = DeviceKind::Controller;
    else
        return fail(QStringLiteral("--device deve ser timer ou controller, não \"%1\"").arg(device));
    // Protocol accepts up to 128 here; the Controller limit of 127 is enforced later by
    // setupProblem.
    const auto protocol = integer(values.value(QStringLiteral("protocol")), 0, 128);
    const auto group = integer(values.value(QStringLiteral("group")), 0, 255);
    const auto athlete = integer(values.value(QStringLiteral("athlete")), 0, 65535);
    if (!protocol)
        return fail(QStringLiteral("--protocol deve ser um número de 0 a 128"));
    if (!group)
        return fail(QStringLiteral("--group deve ser um número de 0 a 255"));
    if (!athlete)
        return fail(QStringLiteral("--athlete deve ser um número de 0 a 65535"));
    s.choice = {*protocol, *group, *athlete};

    QString why;
    const auto gates = parseNumberList(values.value(QStringLiteral("gates")), &why);
    if (!gates)
        return fail(QStringLiteral("--gates: %1").arg(why));
    s.rules.layout.distances = *gates;
    if (values.contains(QStringLiteral("terminals"))) {
        const auto terminals = parseNumberList(values.value(QStringLiteral("terminals")), &why);
        if (!terminals)
            return fail(QStringLiteral("--terminals: %1").arg(why));
        s.rules.layout.terminals = *terminals;
    } else if (s.device == DeviceKind::Controller) {
        return fail(QStringLiteral("com --device controller, --terminals diz qual terminal está em cada fotocélula"));
    }
    const QString start = values.value(QStringLiteral("start"));
    if (start == u"first-gate")
        s.rules.start = StartMode::FirstGate;
    else if (start == u"leave-beam")
        s.rules.start = StartMode::LeaveBeam;
    else
        return fail(QStringLiteral("--start deve ser first-gate ou leave-beam, não \"%1\"").arg(start));
    // Defaults: 300 ms minimum gap and a 60 s timeout.
    const auto gap = integer(values.value(QStringLiteral("min-gap-ms"), QStringLiteral("300")), 0, 10000);
    if (!gap)
        return fail(QStringLiteral("--min-gap-ms deve ser um número de 0 a 10000"));
    s.rules.minGapMs = *gap;
    const auto timeout = integer(values.value(QStringLiteral("timeout-s"), QStringLiteral("60")), 1, 134);
    if (!timeout)
        return fail(QStringLiteral("--timeout-s deve ser um número de 1 a 134"));
    // --timeout-s 60 becomes 60000 ms, inside setupProblem's 1000 to 134000.
    s.rules.timeoutMs = *timeout * 1000;
    // Same rule as CaptureSession::setRules, so the check below sees the rules as the session will
    // run them.
    s.rules.sharedInput = s.device == DeviceKind::Timer;
    if (const QString p = CaptureSession::setupProblem(s.choice, s.rules, s.device); !p.isEmpty())
        return fail(p);
    return s;
}

QString sentLine(int number, const TestChoice& choice, const QList<GateTime>& gates)
{
    QStringList splits;
    QStringList metres;
    for (const GateTime& g : gates) {
        splits << QString::number(g.splitMs);
        metres << QString::number(g.metres);
    }
    // The two-string arg fills %5 and %6 together; gates of 10 m at 1501 and 1502 ms give
    // "parciais 10+10 m em 1501+1502 ms", and the total is the last gate's fromStartMs, or 0 with
    // no gates.
    return QStringLiteral("teste %1 enviado: protocolo %2, grupo %3, avaliado %4, parciais %5 m em %6 ms, total %7 ms")
        .arg(number)
        .arg(choice.protocol)
        .arg(choice.group)
        .arg(choice.athlete)
        .arg(metres.join(u'+'), splits.join(u'+'))
        .arg(gates.isEmpty() ? 0 : gates.last().fromStartMs);
}

QString discardedLine(int number, const QString& why)
{
    return QStringLiteral("teste %1 descartado: %2").arg(number).arg(why);
}

int runHeadless(QCoreApplication& app, const HeadlessSetup& setup, std::FILE* out, std::FILE* err)
{
    // Taken over before the block exists: a SIGTERM from then on ends in order.
    CaptureSession* running = nullptr;
    // running stays null until the session is armed, so a signal before that only quits the loop.
    TerminationSignal termination([&app, &running] {
        if (running)
            running->shutDown();
        app.quit();
        return true;
    });
    ServiceBlock block;
    QString error;
    if (!block.open(&error)) {
        say(err, QStringLiteral("capture-service: %1").arg(error));
        return 1;
    }
    StoreCatalogue store(programFolder());
    // A failed store read only warns; athlete and group are checked just when the read works and
    // the store exists, and 0 means none chosen.
    if (!store.highestEvaluation())
        say(err, QStringLiteral("aviso: %1").arg(store.lastError()));
    else if (store.exists()) {
        if (setup.choice.athlete && !store.athlete(setup.choice.athlete))
            say(err, QStringLiteral("aviso: o avaliado %1 não está no cadastro").arg(setup.choice.athlete));
        if (setup.choice.group && !store.group(setup.choice.group))
            say(err, QStringLiteral("aviso: o grupo %1 não está no cadastro").arg(setup.choice.group));
    }
    // The lambda holds store by reference, which stays valid because numbering and store both live
    // until this function returns.
    TestNumbering numbering([&store] { return store.highestEvaluation(); }, &ServiceSettings::lastTestNumber,
                            &ServiceSettings::saveLastTestNumber);
    CaptureSession session(block, numbering);
    QObject::connect(&session.link(), &DeviceLink::statusChanged, &app,
                     [err](const QString& text) { say(err, QStringLiteral("dispositivo: %1").arg(text)); });
    QObject::connect(&session.link(), &DeviceLink::notice, &app,
                     [err](const QString& text) { say(err, QStringLiteral("dispositivo: %1").arg(text)); });
    QObject::connect(&session, &CaptureSession::warning, &app,
                     [err](const QString& text) { say(err, QStringLiteral("aviso: %1").arg(text)); });
    QObject::connect(&session, &CaptureSession::refused, &app,
                     [err](const QString& text) { say(err, QStringLiteral("recusado: %1").arg(text)); });
    QObject::connect(&session, &CaptureSession::testSent, &app,
                     [out, &session](int number, const QList<GateTime>& gates) {
                         say(out, sentLine(number, session.choice(), gates));
                     });
    QObject::connect(&session, &CaptureSession::testDiscarded, &app,
                     [out](int number, const QString& why, int) { say(out, discardedLine(number, why)); });

    session.connectDevice(setup.port, setup.device);
    session.setChoice(setup.choice);
    session.setRules(setup.rules);
    session.setAutoArm(true);
    // Arming comes after choice and rules so setupProblem checks them; its false result needs no
    // handling here, since refused already prints the reason.
    session.arm();
    running = &session;
    say(out, QStringLiteral("capture-service: atendendo %1").arg(QString::fromLatin1(block.names().memory)));
    const int rc = app.exec();
    // Cleared right after the loop, so a late signal no longer reaches a session that is about to
    // be destroyed.
    running = nullptr;
    session.link().close();
    block.remove();
    say(out, QStringLiteral("capture-service: encerrado, bloco removido"));
    return rc;
}

} // namespace zarnel::service
