// Rows read in blocks of keys straight from the store: the same values as
// the table shows, in the order asked, details grouped in key order, keys
// without rows and keys asked twice, and the table left where it was; texts
// of any bytes read as the driver reads them.
#include "DataFixture.h"
#include "data/KeyBlockReader.h"
#include "data/Store.h"
#include "data/StoreRowReader.h"
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class KeyBlockTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatTheTableShows()
    {
        DataFixture fx;
        // Evaluations 1..600 (more than two blocks), number % 4 splits each,
        // a reaction row on even numbers; athletes with a calculated age.
        fx.addAthlete(1, QStringLiteral("ANA"), QDate(2001, 2, 3));
        for (int e = 1; e <= 600; ++e) {
            QList<QPair<int, int>> splits;
            for (int s = 0; s < e % 4; ++s)
                splits << qMakePair(10, 1200 + s + e);
            fx.addEvaluation(e, 2, e % 2 ? 0 : 150, splits);
        }
        Table& m = fx.db->maval();
        Table& s = fx.db->saval();
        m.refresh();
        QVERIFY(m.findKey(300));
        const int here = m.recNo();

        std::vector<qint64> keys;
        for (qint64 k = 600; k >= 1; k -= 2) // descending, every other one
            keys.push_back(k);
        keys.push_back(9999); // none stored
        keys.push_back(7);    // asked twice
        keys.push_back(7);
        KeyBlockReader evaluations(m), splits(s);
        const auto ev = evaluations.read(keys);
        const auto sp = splits.read(keys);
        QCOMPARE(m.recNo(), here); // the reads moved nothing
        QCOMPARE(ev.size(), keys.size());
        QCOMPARE(sp.size(), keys.size());
        QVERIFY(ev[300].empty());
        QVERIFY(sp[300].empty());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 9999)
                continue;
            QCOMPARE(ev[i].size(), size_t(1));
            QVERIFY(m.findKey(int(keys[i])));
            QCOMPARE(ev[i].front().values(), m.current().values());
            // The detail rows as the detail table holds them for this evaluation.
            QCOMPARE(int(sp[i].size()), s.recordCount());
            for (int r = 0; r < s.recordCount(); ++r)
                QCOMPARE(sp[i][size_t(r)].values(), s.recordAt(r).values());
        }
        QCOMPARE(ev[301].front().values(), ev[302].front().values());

        // Calculated fields are filled by the table's own rule.
        KeyBlockReader athletes(fx.db->avaliados());
        const auto a = athletes.read({1});
        QCOMPARE(a.front().front().values(), fx.db->avaliados().lookup(1)->values());
    }

    // Texts of every kind another program may store read as the driver
    // reads them (through the engine's own UTF-16), byte for byte.
    void textsReadAsTheDriverReads()
    {
        if (serverRun())
            QSKIP("about the SQLite engine's text reading; the server's driver reads its own");
        DataFixture fx;
        Store& store = fx.db->store();
        const char* const texts[] = {
            "'ANA SILVA'", "''", "'JOÃO Nº 7 € Ω'", "'ANA ' || char(128512)", "'A' || char(0) || 'B'",
            "'tab' || char(9) || 'fim'", "CAST(X'EFBBBF414243' AS TEXT)", "CAST(X'EFBFBE41' AS TEXT)",
            "CAST(X'EFBFBF' AS TEXT)", "CAST(X'C3' AS TEXT)", "CAST(X'4AC3A36FEDA080' AS TEXT)",
            "CAST(X'41C0AFE080AF42' AS TEXT)", "CAST(X'F4908080' AS TEXT)", "CAST(X'F0908080' AS TEXT)",
            "CAST(X'F48FBFBF' AS TEXT)", "CAST(X'EDBFBF41' AS TEXT)", "CAST(X'80' AS TEXT)", "CAST(X'C281' AS TEXT)",
            "char(1114111)", "char(65533)", "char(57343)",
        };
        for (const char* t : texts) {
            const QString select = QStringLiteral("SELECT %1").arg(QString::fromUtf8(t));
            QSqlQuery q(store.db());
            QVERIFY(q.exec(select) && q.next());
            StoreRowReader r(store, select, QStringLiteral("teste"));
            QVERIFY(r.next());
            const QVariant got = r.value(0);
            QCOMPARE(got.typeId(), int(QMetaType::QString));
            QString driver = q.value(0).toString();
            // A leading byte order mark is dropped here, as it always was.
            if (driver.startsWith(QChar(0xFEFF)))
                driver.remove(0, 1);
            QVERIFY2(got.toString() == driver, t);
        }
    }
};

QObject* makeKeyBlockTest() { return new KeyBlockTest; }

#include "tst_keyblocks.moc"
