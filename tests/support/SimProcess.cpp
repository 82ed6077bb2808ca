/*
 * Launches a simulator with its shared-memory suffix set in the environment, waits up to 10 s for
 * it to start and then for its ready word, and stops it with terminate, followed by kill when it
 * has not finished after 5 s.
 */
#include "SimProcess.h"
#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace zarnel::test {

bool startSim(QProcess& sim, const QString& program, const QByteArray& suffix, const QStringList& args,
              QByteArray* output, const QByteArray& ready)
{
    QProcessEnvironment env = sim.processEnvironment();
    // An empty environment means none was set on sim, so the system one is used.
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
    sim.setProcessEnvironment(env);
    sim.start(program, args);
    if (!sim.waitForStarted(10000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    // Output builds up across reads, so a ready word split over two reads is still found; the loop
    // also ends at the deadline or when no more output arrives.
    while (!out.contains(ready) && !deadline.hasExpired() && sim.waitForReadyRead(int(deadline.remainingTime())))
        out += sim.readAllStandardOutput();
    if (output)
        *output += out;
    return out.contains(ready);
}

void stopSim(QProcess& sim)
{
    sim.terminate();
    if (!sim.waitForFinished(5000))
        sim.kill();
}

} // namespace zarnel::test
