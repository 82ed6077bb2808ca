#pragma once
// capture-sim started as the capture service, in private names.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace zarnel::test {

// Starts the simulator program (or capture-service, whose word is
// "atendendo") with the names of suffix and waits until it says it serves
// the block. What it wrote so far goes to output, if given. An environment
// already set on sim is kept (the suffix added).
bool startSim(QProcess& sim, const QString& program, const QByteArray& suffix, const QStringList& args,
              QByteArray* output = nullptr, const QByteArray& ready = "serving");
// Asks it to stop (it removes the block), killing it when it does not.
void stopSim(QProcess& sim);

} // namespace zarnel::test
