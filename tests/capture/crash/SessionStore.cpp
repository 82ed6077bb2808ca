/*
 * Builds random capture sessions, writes them as the text script the simulator reads, and reads
 * back from the SQLite store what each test number holds. randomTests, then writeSession, then
 * readStore after the simulator has run, then whole for each test tells whether that test was
 * stored complete. readStore takes both tables inside one read transaction, so the totals describe
 * a single moment of the store.
 */
#include "SessionStore.h"
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

namespace zarnel::test {

std::vector<SessionTest> randomTests(quint32 seed, int count, int first)
{
    QRandomGenerator rng(seed);
    std::vector<SessionTest> tests;
    for (int i = 0; i < count; ++i) {
        SessionTest t;
        t.number = first + i;
        const int kind = rng.bounded(10);
        // bounded(n) gives 0 to n-1: kind 0, one time in ten, gives 1000 to 3000 splits; kinds 1
        // to 3 give 41 to 240; the rest give 1 to 40.
        t.sensors = kind == 0 ? 1000 + rng.bounded(2001) : kind < 4 ? 41 + rng.bounded(200) : 1 + rng.bounded(40);
        t.splitMs = 900 + rng.bounded(2000);
        t.reactionMs = 120 + rng.bounded(100);
        t.metres = 5 + rng.bounded(20);
        t.intervals = 1 + rng.bounded(10);
        tests.push_back(t);
    }
    return tests;
}

bool writeSession(const QString& path, const std::vector<SessionTest>& tests)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    int i = 0;
    for (const SessionTest& t : tests) {
        // Each test is one new/test/data/sensor/series/end block; i++ % 7 cycles the athlete
        // through 1 to 7.
        out << "new\n"
            << "test " << t.number << " date=13/12/2026 protocol=8 group=1 athlete=" << (1 + i++ % 7)
            << " intervals=" << t.intervals << "\n"
            << "data\nsensor 0 0 " << t.reactionMs << "\n"
            << "series 1 " << t.sensors << ' ' << t.metres << ' ' << t.splitMs << " per=" << t.perMessage << "\n"
            << "end\n";
    }
    out.flush();
    // A failed write shows up in the file's error state, since the text stream's own output is not
    // checked.
    return f.error() == QFileDevice::NoError;
}

std::map<int, StoredTest> readStore(const QString& file)
{
    std::map<int, StoredTest> stored;
    const QString conn = QStringLiteral("session-store-check");
    {
        // A named connection keeps the default one untouched; it is removed only after this scope
        // ends, so no QSqlDatabase handle to it is still alive when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Opened read-only, and waits up to 30000 ms for a lock instead of failing when the store
        // is busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open()) {
            QSqlQuery q(db);
            // One read transaction: the two tables as of one moment.
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral("SELECT Avaliacao FROM maval"));
            while (q.next())
                stored[q.value(0).toInt()];
            q.exec(QStringLiteral("SELECT Avaliacao, Sequencia, Milisegundos FROM saval"));
            while (q.next()) {
                StoredTest& s = stored[q.value(0).toInt()];
                // Sequencia 0 is the reaction row: it only sets hasReaction and counts toward
                // neither rows nor the sum.
                if (q.value(1).toInt() == 0) {
                    s.hasReaction = true;
                    continue;
                }
                ++s.rows;
                s.msSum += q.value(2).toLongLong();
                if (q.value(2).toInt() == 0)
                    ++s.zeroRows;
            }
            q.exec(QStringLiteral("COMMIT"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return stored;
}

bool whole(const StoredTest& s, const SessionTest& t)
{
    // Complete means a reaction row, one row per split, no zero times, and a total of sensors ×
    // splitMs; for example 3 splits of 950 ms must sum to 2850.
    return s.hasReaction && s.rows == t.sensors && s.zeroRows == 0 && s.msSum == qint64(t.sensors) * t.splitMs;
}

} // namespace zarnel::test
