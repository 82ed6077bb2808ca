#pragma once
// capture-sim started as the capture service, in private names.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace zarnel::test {

// Starts the simulator program with the names of suffix and waits until it
// says it serves the block.
bool startSim(QProcess& sim, const QString& program, const QByteArray& suffix, const QStringList& args);
// Asks it to stop (it removes the block), killing it when it does not.
void stopSim(QProcess& sim);

} // namespace zarnel::test
