#pragma once
// A temporary program folder (ZARNEL_HOME) and settings folder per test;
// in a `postgres` run also a fresh database on the test server, named in
// ZARNEL_DATABASE while the home lives.
#include "TestServer.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zarnel::test {

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;

    // The database of a `postgres` run; null on the SQLite file.
    const TestDatabase* database() const { return database_.get(); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    std::unique_ptr<TestDatabase> database_;
    QByteArray oldDatabase_;
};

// Installs a watchdog that aborts the process after ms milliseconds, so a
// test stuck in a modal dialog cannot hang the run.
void startWatchdog(int ms);

} // namespace zarnel::test
