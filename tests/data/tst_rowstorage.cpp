// The row storage under a table: the segmented row cache and its eviction,
// rows read in blocks at the edges of the table and of a sparse filter,
// column figures and column passes equal to a walk over every row, and rows
// another program inserts or deletes meanwhile; the numeric columns held in
// memory answering as a fresh read would, through every kind of write.
#include "DataFixture.h"
#include "data/EvaluationTables.h"
#include "data/ColumnCache.h"
#include "data/ColumnPass.h"
#include "data/StoreRowReader.h"
#include "data/RowCache.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <algorithm>

using namespace zarnel;
using namespace zarnel::test;

namespace {

Record rowOf(const TableDef& def, int n)
{
    Record r(&def);
    r[0] = n;
    return r;
}

// Evaluations 1..count written in one transaction: a speed on most, empty
// on every seventh, a weight on every other one.
void fillEvaluations(Table& m, int count)
{
    Store& store = m.store();
    Transaction tx(store);
    QSqlQuery q(store.db());
    QVERIFY(q.prepare(QStringLiteral(
        "INSERT INTO maval (Avaliacao, AvaliadoNome, AvaliadoN, Velocidademaxima, Avaliadopesokg, Tipo) "
        "VALUES (?, ?, ?, ?, ?, ?)")));
    for (int n = 1; n <= count; ++n) {
        q.addBindValue(n);
        q.addBindValue(QStringLiteral("ATLETA %1").arg(n % 13));
        q.addBindValue(n % 13);
        q.addBindValue(n % 7 == 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(5.0 + (n * 37 % 400) / 100.0));
        q.addBindValue(n % 2 ? QVariant(60.0 + n % 30) : QVariant(QMetaType::fromType<double>()));
        q.addBindValue(QStringLiteral("CABO"));
        QVERIFY(q.exec());
    }
    tx.commit();
    m.refresh();
}

// What a walk over every visible row reads, row by row.
Table::ColumnStats walkedStats(Table& m, int field)
{
    Table::ColumnStats st;
    for (int row = 0; row < m.recordCount(); ++row) {
        const QVariant v = m.recordAt(row).at(field);
        if (v.isNull())
            continue;
        const double d = v.toDouble();
        st.min = st.count ? std::min(st.min, d) : d;
        st.max = st.count ? std::max(st.max, d) : d;
        st.sum += d;
        ++st.count;
    }
    return st;
}

void compareStats(const Table::ColumnStats& a, const Table::ColumnStats& b)
{
    QCOMPARE(a.count, b.count);
    QCOMPARE(a.min, b.min);
    QCOMPARE(a.max, b.max);
    QCOMPARE(a.sum, b.sum); // same rows in the same order: the same sum
}

void comparePass(Table& m, const std::vector<int>& fields)
{
    int expected = 0;
    bool same = true;
    m.forEachRow(fields, [&](int row, const std::vector<QVariant>& values) {
        same = same && row == expected;
        const Record r = m.recordAt(row);
        for (size_t c = 0; c < fields.size(); ++c)
            same = same && values[c] == r.at(fields[c]);
        ++expected;
    });
    QVERIFY(same);
    QCOMPARE(expected, m.recordCount());
}

// forEachNumber gives what recordAt shows, as a number.
void compareNumbers(Table& m, const std::vector<int>& fields)
{
    int expected = 0;
    bool same = true;
    m.forEachNumber(fields, [&](int row, const double* values) {
        same = same && row == expected;
        const Record r = m.recordAt(row);
        for (size_t c = 0; c < fields.size(); ++c)
            same = same && values[c] == r.at(fields[c]).toDouble();
        ++expected;
    });
    QVERIFY(same);
    QCOMPARE(expected, m.recordCount());
}

void compareColumns(const ColumnCache& a, const ColumnCache& b, int field)
{
    QCOMPARE(a.keys(), b.keys());
    const ColumnCache::Column& x = a.column(field);
    const ColumnCache::Column& y = b.column(field);
    QCOMPARE(x.size(), a.keys().size());
    QCOMPARE(y.size(), x.size());
    bool same = true;
    for (size_t i = 0; i < x.size(); ++i)
        same = same && x.at(i) == y.at(i);
    QVERIFY(same);
}

} // namespace

class RowStorageTest : public QObject {
    Q_OBJECT
private slots:
    void cacheEvictsLeastRecentSegments()
    {
        TableDef def;
        def.name = QStringLiteral("t");
        def.fields = {FieldDef{}};
        RowCache cache(10);
        auto segment = [&](int from, int count) {
            std::vector<std::pair<RowCache::Key, Record>> rows;
            for (int n = from; n < from + count; ++n)
                rows.emplace_back(RowCache::Key{n, 0}, rowOf(def, n));
            cache.putSegment(std::move(rows));
        };
        segment(0, 4);
        segment(4, 4);
        QCOMPARE(cache.size(), size_t(8));
        QVERIFY(cache.find({1, 0})); // the first segment is now the most recent
        segment(8, 4);               // 12 rows: the least recent segment (4..7) leaves whole
        QCOMPARE(cache.size(), size_t(8));
        QVERIFY(!cache.find({5, 0}));
        QCOMPARE(cache.find({2, 0})->at(0).toInt(), 2);
        QCOMPARE(cache.find({9, 0})->at(0).toInt(), 9);

        // A row read again moves to its new segment; the old one keeps the rest.
        cache.put({0, 0}, rowOf(def, 100));
        QCOMPARE(cache.find({0, 0})->at(0).toInt(), 100);
        QCOMPARE(cache.size(), size_t(8));
        // Segments left by all their rows go: many single writes leave no trail.
        for (int i = 0; i < 1000; ++i)
            cache.put({0, 0}, rowOf(def, i));
        QVERIFY(cache.segmentCount() <= 4);
        cache.erase({0, 0});
        QVERIFY(!cache.find({0, 0}));
        QCOMPARE(cache.size(), size_t(7));

        // One read larger than the limit is kept whole until the next.
        segment(1000, 25);
        QCOMPARE(cache.size(), size_t(25));
        QVERIFY(cache.find({1000, 0}) && cache.find({1024, 0}));
        cache.clear();
        QCOMPARE(cache.size(), size_t(0));
        QCOMPARE(cache.segmentCount(), size_t(0));
    }

    void blocksAtTheEdges()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 300);
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        auto check = [&](int row) {
            const Record r = m.recordAt(row);
            const auto stored = m.lookup(r.at(0).toInt());
            QVERIFY(stored);
            QCOMPARE(r.values(), stored->values());
        };
        // Block edges forwards and backwards, the last rows, a lone last block.
        for (int row : {0, 63, 64, 65, 127, 128, 255, 256, 299, 298, 191, 192, 1})
            check(row);
        for (int row = m.recordCount() - 1; row >= 0; row -= 7)
            check(row);
        QCOMPARE(m.recordAt(299).at(0).toInt(), 300);

        // A filter that leaves rows far apart: each block names its keys.
        m.setFilterFunc([](const Record& r) { return r.at(0).toInt() % 37 == 0; });
        m.setFiltered(true);
        QCOMPARE(m.recordCount(), 8);
        for (int row = m.recordCount() - 1; row >= 0; --row) {
            QCOMPARE(m.recordAt(row).at(0).toInt(), (row + 1) * 37);
            check(row);
        }
        QCOMPARE(m.recordAt(3).at(speed), m.lookup(148)->at(speed));
    }

    void figuresEqualAWalk()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000); // past the row cache: one pass over the columns
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        const int kg = m.def().indexOf(QStringLiteral("Avaliadopesokg"));
        const int athlete = m.def().indexOf(QStringLiteral("AvaliadoN"));
        compareStats(m.columnStats(speed), walkedStats(m, speed));
        compareStats(m.columnStats(kg), walkedStats(m, kg));
        comparePass(m, {speed, 0, kg});
        compareNumbers(m, {speed, 0, kg});

        // Filtered: the figures are those of the visible rows.
        m.setFilterFunc([athlete](const Record& r) { return r.at(athlete).toInt() != 3; });
        m.setFiltered(true);
        QVERIFY(m.recordCount() > 4096 && m.recordCount() < 5000);
        compareStats(m.columnStats(speed), walkedStats(m, speed));
        comparePass(m, {kg, speed});
        compareNumbers(m, {kg, speed, 0});

        // The current row as edited counts with its new value.
        QVERIFY(m.findKey(2500));
        m.edit();
        m.fieldByName(QStringLiteral("Velocidademaxima")).setValue(99.5);
        const Table::ColumnStats edited = m.columnStats(speed);
        QCOMPARE(edited.max, 99.5);
        compareStats(edited, walkedStats(m, speed));
        compareNumbers(m, {speed, 0});
        m.cancel();
        QVERIFY(m.columnStats(speed).max < 99.5);
    }

    void anotherProgramWrites()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000);
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        const Table::ColumnStats before = m.columnStats(speed);
        {
            // Another program deletes one evaluation and adds another.
            EvaluationTables other(fx.home.path());
            QSqlQuery q(other.maval().store().db());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM maval WHERE Avaliacao = 4000")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO maval (Avaliacao, Velocidademaxima) VALUES (6000, 42.0)")));
        }
        // Until a figure or the idle watch looks, the visible rows stay; a
        // figure reads the rows stored now (the deleted one not as empty).
        QCOMPARE(m.recordCount(), 5000);
        QVERIFY(!m.lookup(4000));
        const Table::ColumnStats now = m.columnStats(speed);
        QCOMPARE(m.recordCount(), 5000);
        QVERIFY(!m.findKey(4000));
        QVERIFY(m.findKey(6000));
        QCOMPARE(now.max, 42.0);
        QCOMPARE(now.count, before.count); // one gone (it had a speed), one added
        comparePass(m, {0, speed});
        compareNumbers(m, {0, speed});

        m.refresh();
        QCOMPARE(m.recordCount(), 5000);
        QVERIFY(!m.findKey(4000));
        QVERIFY(m.findKey(6000));
        QCOMPARE(m.columnStats(speed).max, 42.0);
        compareStats(m.columnStats(speed), walkedStats(m, speed));
    }

    void heldColumnsAnswerAsTheStore()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000);
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        const int athlete = m.def().indexOf(QStringLiteral("AvaliadoN"));
        auto maxSpeed = [&] { return m.columnStats(speed).max; };
        const double before = maxSpeed();
        compareStats(m.columnStats(speed), walkedStats(m, speed)); // now from memory
        comparePass(m, {athlete, speed, 0});
        bool typed = true;
        m.forEachRow({athlete, speed}, [&](int, const std::vector<QVariant>& v) {
            typed = typed && v[0].typeId() == QMetaType::Int
                    && (v[1].isNull() || v[1].typeId() == QMetaType::Double);
        });
        QVERIFY(typed); // as the store's values convert, integers stay integers

        // A post through this table, a write rolled back, another program's commit.
        QVERIFY(m.findKey(100));
        m.edit();
        m.fieldByName(QStringLiteral("Velocidademaxima")).setValue(77.0);
        m.post();
        QCOMPARE(maxSpeed(), 77.0);
        {
            Transaction tx(m.store());
            QVERIFY(QSqlQuery(m.store().db()).exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 99 WHERE Avaliacao = 300")));
            QCOMPARE(maxSpeed(), 99.0);
        }
        QCOMPARE(maxSpeed(), 77.0);
        {
            EvaluationTables other(fx.home.path());
            QVERIFY(QSqlQuery(other.maval().store().db()).exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 88 WHERE Avaliacao = 200")));
        }
        QCOMPARE(maxSpeed(), 88.0);
        QVERIFY(before < 77.0);

        // A filter on held columns keeps exactly the rows the whole-row path keeps.
        auto fast = [&](const Record& r) { return r.at(speed).toDouble() >= 8.5 && r.at(athlete).toInt() != 4; };
        m.setFilterFunc(fast);
        m.setFiltered(true);
        const std::vector<Table::Key> whole = m.visibleKeys();
        QVERIFY(whole.size() > 100 && whole.size() < 5000);
        m.setFilterScope([&] {
            Table::FilterScope s;
            s.allFields = false;
            s.fields = {speed, athlete};
            return s;
        });
        m.refresh();
        QCOMPARE(m.visibleKeys(), whole);
        compareStats(m.columnStats(speed), walkedStats(m, speed));
    }

    // Columns read in a thread of their own are taken only while nothing
    // was committed since the read started; otherwise the store is read
    // again, so every answer is a fresh read's.
    void columnsReadAhead()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000);
        Store& store = m.store();
        const TableDef& def = m.def();
        const int speed = def.indexOf(QStringLiteral("Velocidademaxima"));
        const int kg = def.indexOf(QStringLiteral("Avaliadopesokg"));
        const int athlete = def.indexOf(QStringLiteral("AvaliadoN"));
        const int name = def.indexOf(QStringLiteral("AvaliadoNome"));
        ColumnCache read;
        QVERIFY(read.load(store, def, {speed, kg, athlete}));

        // Only the shared file is read ahead; a server store reads at once.
        if (!store.isServer()) {
            ColumnCache ahead;
            ahead.readAhead(store, def, {speed, kg, name});
            QVERIFY(ahead.hasReadAhead());
            QVERIFY(ahead.load(store, def, {speed}));
            QVERIFY(!ahead.hasReadAhead()); // taken
            QCOMPARE(ahead.columnCount(), size_t(3));
            compareColumns(ahead, read, speed);
            compareColumns(ahead, read, kg);
            ColumnCache names;
            QVERIFY(names.load(store, def, {name}));
            compareColumns(ahead, names, name);
            ahead.readAhead(store, def, {kg, speed}); // held as the store is: nothing to read
            QVERIFY(!ahead.hasReadAhead());
            ahead.readAhead(store, def, {athlete});
            QVERIFY(ahead.load(store, def, {athlete, kg}));
            compareColumns(ahead, read, athlete);

            // A finished read is kept when other fields are wanted, not read again.
            ColumnCache kept;
            kept.readAhead(store, def, {speed, kg});
            QTRY_VERIFY(!kept.readingAhead());
            kept.readAhead(store, def, {name, speed});
            QCOMPARE(kept.columnCount(), size_t(2));
            QCOMPARE(kept.readsAhead(), size_t(1));
            // A read under way goes on; what it lacks is read beside it
            // (or it ended meanwhile and is kept): never started over.
            ColumnCache side;
            side.readAhead(store, def, {speed, kg});
            side.readAhead(store, def, {speed, athlete});
            QCOMPARE(side.readsAhead() + (side.columnCount() > 0 ? 1 : 0), size_t(2));
            side.readAhead(store, def, {name}); // a third stops the newest
            QVERIFY(side.readsAhead() <= 2);
            QVERIFY(side.available({speed, kg, name}));
            // A load takes the reads holding its fields. The athlete's read is
            // not wanted by it, so it is neither waited for nor stopped: it is
            // left when it was still running after the first read had ended
            // (the threads' timing), and the next load wanting it takes it.
            auto athleteReadLeft = [&](const ColumnCache& c) {
                return c.readsAhead() == 1 && c.column(athlete).size() == 0 && c.available({athlete});
            };
            for (ColumnCache* c : {&kept, &side}) {
                QVERIFY(c->load(store, def, {speed, kg, name}));
                QVERIFY(!c->hasReadAhead() || (c == &side && athleteReadLeft(*c)));
                compareColumns(*c, read, speed);
                compareColumns(*c, read, kg);
                compareColumns(*c, names, name);
                QVERIFY(c->load(store, def, {athlete}));
                QVERIFY(!c->hasReadAhead());
                compareColumns(*c, read, athlete);
            }
        }

        // A commit after the read started: this program's, another's, a
        // write rolled back (the store unchanged, the read dropped anyway).
        EvaluationTables other(fx.home.path());
        const struct {
            const char* what;
            std::function<void()> write;
            int key;
            QVariant expected;
        } writes[] = {
            {"own post", [&] {
                 QVERIFY(m.findKey(10));
                 m.edit();
                 m.fieldByName(QStringLiteral("Velocidademaxima")).setValue(91.0);
                 m.post();
             }, 10, 91.0},
            {"other program", [&] {
                 QVERIFY(QSqlQuery(other.maval().store().db())
                             .exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 92 WHERE Avaliacao = 20")));
             }, 20, 92.0},
            {"rolled back", [&] {
                 Transaction tx(store);
                 QVERIFY(QSqlQuery(store.db()).exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 93 WHERE Avaliacao = 30")));
             }, 30, m.lookup(30)->at(speed)},
        };
        for (const auto& w : writes) {
            ColumnCache ahead;
            ahead.readAhead(store, def, {speed});
            QTRY_VERIFY(!ahead.readingAhead()); // read before the write: stale
            w.write();
            QVERIFY2(ahead.load(store, def, {speed}), w.what);
            QVERIFY2(!ahead.hasReadAhead(), w.what);
            QCOMPARE(ahead.column(speed).at(size_t(w.key - 1)), w.expected);
            ColumnCache again;
            QVERIFY(again.load(store, def, {speed}));
            compareColumns(ahead, again, speed);
        }

        // Not inside a transaction: the thread would not see its writes.
        {
            Transaction tx(store);
            ColumnCache ahead;
            ahead.readAhead(store, def, {speed});
            QVERIFY(!ahead.hasReadAhead());
        }
        // Left while reading: stops and is waited for.
        for (int i = 0; i < 5; ++i) {
            ColumnCache ahead;
            ahead.readAhead(store, def, {speed, kg, athlete});
        }
        // Nothing to read ahead on a closed table.
        m.close();
        m.readColumnsAhead({speed});
    }

    // Keys come in the engine's order (from the smallest index) and are
    // sorted here: dense, sparse, negative and extreme keys alike.
    void keysInOrder()
    {
        const struct {
            const char* what;
            std::vector<qint64> keys;
        } cases[] = {
            {"dense", [] { std::vector<qint64> k; for (qint64 n = 1; n <= 3000; ++n) k.push_back(n * 7 % 3001); return k; }()},
            {"sparse", [] { std::vector<qint64> k; for (qint64 n = 1; n <= 300; ++n) k.push_back(n * 100003 % 30011 * 1000); return k; }()},
            {"negative", {-5, 3, -1, 0, 2, -4, 1}},
            {"extremes", {std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::min(), 1, -1}},
        };
        for (const auto& c : cases) {
            DataFixture fx;
            Store& store = fx.db->maval().store();
            if (store.isServer() && c.keys.front() == std::numeric_limits<qint64>::max())
                continue; // the server's column holds 32 bits
            {
                Transaction tx(store);
                QSqlQuery q(store.db());
                QVERIFY(q.prepare(QStringLiteral("INSERT INTO maval (Avaliacao, AvaliadoN) VALUES (?, ?)")));
                int athlete = 0;
                for (qint64 k : c.keys) {
                    q.addBindValue(k);
                    q.addBindValue(++athlete % 17); // the athlete index orders them otherwise
                    QVERIFY(q.exec());
                }
                tx.commit();
            }
            std::vector<TableScan::Key> expected;
            for (qint64 k : c.keys)
                expected.push_back({k, 0});
            std::sort(expected.begin(), expected.end());
            const TableDef& def = fx.db->maval().def();
            QVERIFY2(TableScan(store, def).keys() == expected, c.what);
            // The key field's column is made from the keys: the values a
            // pass over the store reads, keys wider than the field included.
            const int athlete = def.indexOf(QStringLiteral("AvaliadoN"));
            ColumnCache made;
            QVERIFY(made.load(store, def, {athlete}));
            QVERIFY(made.load(store, def, {0, athlete}));
            std::vector<TableScan::Key> passKeys;
            std::vector<HeldColumn> passed{HeldColumn::forField(def.fields[0])};
            const TableScan scan(store, def);
            StoreRowReader reader(store, scan.columnsSelect({0}), def.name);
            readColumnPass(reader, def, int(scan.keyColumns().size()), {0}, passKeys, passed);
            QCOMPARE(passKeys, made.keys());
            bool same = true;
            for (size_t i = 0; i < passKeys.size(); ++i)
                same = same && made.column(0).at(i) == passed[0].at(i);
            QVERIFY2(same, c.what);
        }
    }

    // Texts and dates are held as their distinct values; a text with
    // nearly as many values as rows is read from the store each time.
    void textColumns()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000);
        Store& store = m.store();
        const TableDef& def = m.def();
        const int name = def.indexOf(QStringLiteral("AvaliadoNome"));
        const int date = def.indexOf(QStringLiteral("Data"));
        // A server's date column holds dates only; a file may hold any text.
        QVERIFY(QSqlQuery(store.db()).exec(
            store.isServer()
                ? QStringLiteral("UPDATE maval SET Data = CASE WHEN Avaliacao % 5 = 0 THEN NULL "
                                 "ELSE DATE '2024-02-01' + (Avaliacao % 97) END")
                : QStringLiteral("UPDATE maval SET Data = CASE WHEN Avaliacao % 5 = 0 THEN NULL WHEN Avaliacao % 11 = 0 "
                                 "THEN '31/02/2024' ELSE '2024-0' || (1 + Avaliacao % 9) || '-1' || (Avaliacao % 10) END")));
        m.refresh();
        ColumnCache cache;
        QVERIFY(cache.load(store, def, {name, date}));
        bool same = true;
        for (size_t i = 0; i < cache.keys().size(); ++i) {
            const auto stored = m.lookup(int(cache.keys()[i][0]));
            same = same && stored && cache.column(name).at(i) == stored->at(name)
                   && cache.column(date).at(i) == stored->at(date);
        }
        QVERIFY(same);
        QVERIFY(cache.column(date).at(4).isNull()); // empty
        if (!store.isServer()) {
            QVERIFY(cache.column(date).at(10).isNull()); // no date
            QCOMPARE(cache.column(date).at(0).toDate(), QDate(2024, 2, 11));
        }
        comparePass(m, {name, date, 0});

        QVERIFY(QSqlQuery(store.db()).exec(QStringLiteral("UPDATE maval SET AvaliadoNome = 'ATLETA ' || Avaliacao")));
        QVERIFY(!cache.load(store, def, {name}));
        QVERIFY(cache.load(store, def, {date}));
        QVERIFY(!cache.load(store, def, {date, name}));
        comparePass(m, {name, date});
        // A filter on it reads the store: the same rows.
        m.setFilterFunc([name](const Record& r) { return r.at(name).toString().endsWith(QLatin1Char('7')); });
        m.setFilterScope([name] {
            Table::FilterScope s;
            s.allFields = false;
            s.fields = {name};
            return s;
        });
        m.setFiltered(true);
        QCOMPARE(m.recordCount(), 500);
    }

    // A filter that gives its tests per field keeps, over held columns, the
    // rows its callback keeps; a text is judged once per distinct value and
    // a number without a value made for it.
    void fieldTestsOnHeldColumns()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 5000);
        const int name = m.def().indexOf(QStringLiteral("AvaliadoNome"));
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        const int athlete = m.def().indexOf(QStringLiteral("AvaliadoN"));
        auto nameTest = [](const QVariant& v) { return v.toString().endsWith(QLatin1Char('1')); };
        auto speedTest = [](double v) { return v == 0 || v >= 7.5; }; // empties as 0
        auto athleteTest = [](const QVariant& v) { return v.toInt() != 11; };
        m.setFilterFunc([&](const Record& r) {
            return nameTest(r.at(name)) && speedTest(r.at(speed).toDouble()) && athleteTest(r.at(athlete));
        });
        m.setFiltered(true);
        const std::vector<Table::Key> walked = m.visibleKeys();
        QVERIFY(walked.size() > 50 && walked.size() < 1000);

        int namesAsked = 0, speedsAsked = 0, speedValuesMade = 0, athletesAsked = 0;
        m.setFilterScope([&] {
            Table::FilterScope s;
            s.allFields = false;
            s.fields = {name, speed, athlete};
            s.tests.push_back({name, [&](const QVariant& v) { ++namesAsked; return nameTest(v); }, {}});
            s.tests.push_back({speed, [&](const QVariant& v) { ++speedValuesMade; return speedTest(v.toDouble()); },
                               [&](double v) { ++speedsAsked; return speedTest(v); }});
            s.tests.push_back({athlete, [&](const QVariant& v) { ++athletesAsked; return athleteTest(v); }, {}});
            return s;
        });
        m.refresh();
        QCOMPARE(m.visibleKeys(), walked);
        QCOMPARE(namesAsked, 13 + 1); // each name once, the empty value too
        QCOMPARE(speedValuesMade, 0);
        // Rows already left out are not asked again.
        QVERIFY(speedsAsked > 0 && speedsAsked < 5000);
        QVERIFY(athletesAsked > 0 && athletesAsked < speedsAsked);

        // A test on a field the scope does not read: the callback decides.
        m.setFilterScope([&] {
            Table::FilterScope s;
            s.allFields = false;
            s.fields = {name, speed, athlete};
            s.tests.push_back({0, [](const QVariant&) { return false; }, {}});
            return s;
        });
        m.refresh();
        QCOMPARE(m.visibleKeys(), walked);
    }

    void columnLimit()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fillEvaluations(m, 50);
        const TableDef& def = m.def();
        const int speed = def.indexOf(QStringLiteral("Velocidademaxima"));
        const int kg = def.indexOf(QStringLiteral("Avaliadopesokg"));
        const int athlete = def.indexOf(QStringLiteral("AvaliadoN"));
        QVERIFY(ColumnCache::holds(def.fields[speed]) && ColumnCache::holds(def.fields[athlete]));
        QVERIFY(ColumnCache::holds(def.fields[def.indexOf(QStringLiteral("AvaliadoNome"))]));
        for (const FieldDef& f : def.fields)
            QVERIFY(!(f.type == FieldType::Memo || f.calculated) || !ColumnCache::holds(f));
        ColumnCache cache(2);
        QVERIFY(!cache.load(m.store(), def, {speed, kg, athlete})); // more than it may hold
        QVERIFY(cache.load(m.store(), def, {speed, kg}));
        QCOMPARE(cache.keys().size(), size_t(50));
        QVERIFY(cache.load(m.store(), def, {athlete})); // the least recently used goes
        QCOMPARE(cache.columnCount(), size_t(2));
        QCOMPARE(cache.column(athlete).at(12).toInt(), 13 % 13);
        QVERIFY(cache.column(speed).at(6).isNull()); // the seventh has no speed
        QCOMPARE(cache.column(kg).size(), size_t(0)); // gone
    }
};

QObject* makeRowStorageTest() { return new RowStorageTest; }

#include "tst_rowstorage.moc"
