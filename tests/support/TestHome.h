#pragma once
// A temporary program folder (ZARNEL_HOME) and settings folder per test.
#include <QString>
#include <QTemporaryDir>

namespace zarnel::test {

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

// Installs a watchdog that aborts the process after ms milliseconds, so a
// test stuck in a modal dialog cannot hang the run.
void startWatchdog(int ms);

} // namespace zarnel::test
