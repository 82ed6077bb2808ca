#pragma once
// The throwaway PostgreSQL cluster of a `postgres` test run: CTest's fixture
// starts it (scripts/pg-test-cluster.sh) and names its state file in
// ZARNEL_TEST_SERVER. Without it every test runs on the SQLite file.
#include <QString>

namespace zarnel::test {

// Whether this run's stores are on the test server.
bool serverRun();
// The folder of the test server's Unix socket (its host name).
QString serverSocketFolder();
// key=value connection string of a database on the test server.
QString serverConnInfo(const QString& database);

// A fresh, empty database on the test server, dropped (with whatever still
// holds it) at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    const QString& name() const { return name_; }
    QString connInfo() const { return serverConnInfo(name_); }

private:
    QString name_;
};

// A login role on the test server that may only read database (as a lab's
// office PC), dropped at the end (after the database's TestDatabase).
class ReadOnlyRole {
public:
    explicit ReadOnlyRole(const QString& database);
    ~ReadOnlyRole();
    ReadOnlyRole(const ReadOnlyRole&) = delete;
    ReadOnlyRole& operator=(const ReadOnlyRole&) = delete;
    const QString& name() const { return name_; }
    // key=value connection string of the database as this role.
    QString connInfo() const;

private:
    QString name_;
    QString database_;
};

// halt, resume or restart the test server (fast shutdown); true on success.
bool serverControl(const QString& action);

// Runs one statement as the server's administrator on database; false on failure.
bool serverExec(const QString& database, const QString& sql);

} // namespace zarnel::test
