#pragma once
// A throwaway PostgreSQL cluster for the benchmarks that time the store on a
// server over a Unix socket (scripts/pg-test-cluster.sh, the tests' own):
// started when made, stopped and removed when destroyed. Without the
// server's programs it says why, and the *Pg benchmarks skip with that.
#include <QString>
#include <QTemporaryDir>

namespace zarnel::bench {

class BenchServer {
public:
    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Empty when the server runs; else why it does not.
    const QString& unavailable() const { return why_; }
    // Creates an empty database; false (and unavailable() says why) on failure.
    bool createDatabase(const QString& name);
    // The address of a database, as ZARNEL_DATABASE takes it.
    QString address(const QString& database) const;

private:
    QTemporaryDir stateDir_;
    QString state_;
    QString socket_;
    QString why_;
    bool started_ = false;
};

} // namespace zarnel::bench
