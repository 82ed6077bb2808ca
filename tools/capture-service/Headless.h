#pragma once
// The headless mode: the setup from the command line, one line per test
// sent or discarded on standard output, the device's state on standard
// error, until SIGTERM.
#include "CaptureSession.h"
#include "device/DeviceEvent.h"
#include <QStringList>
#include <cstdio>
#include <optional>

class QCoreApplication;

namespace zarnel::service {

struct HeadlessSetup {
    QString port;
    DeviceKind device = DeviceKind::Timer;
    TestChoice choice;
    RunRules rules;
};

// Reads the arguments after the program's name. nullopt with a Portuguese
// reason when one is missing or wrong.
std::optional<HeadlessSetup> parseHeadless(const QStringList& arguments, QString* error);

// The line printed for a test sent ("teste 12 enviado: ...").
QString sentLine(int number, const TestChoice& choice, const QList<GateTime>& gates);
QString discardedLine(int number, const QString& why);

// Runs until SIGTERM (or SIGHUP); the exit status.
int runHeadless(QCoreApplication& app, const HeadlessSetup& setup, std::FILE* out, std::FILE* err);

} // namespace zarnel::service
