// Protocols of a new store, and the import of a laboratory's own protocols.
#include "DataFixture.h"
#include "common/Cp1252.h"
#include "data/ProtocolSeed.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Sets ZARNEL_PROTOCOL_SEED for a scope (the test run clears it).
class SeedEnv {
public:
    // Keeps the variable's earlier value so the destructor can put it back; the seed setting
    // therefore lasts only as long as the object, and tests scope it with a block or the end of
    // the slot.
    explicit SeedEnv(const char* value) : old_(qgetenv("ZARNEL_PROTOCOL_SEED")) { qputenv("ZARNEL_PROTOCOL_SEED", value); }
    ~SeedEnv() { qputenv("ZARNEL_PROTOCOL_SEED", old_); }
private:
    QByteArray old_;
};

// Reads the protocolos rows straight through the store's SQL connection rather than through an
// open Table, ordered by number, so comparisons hold whatever order the rows were written in.
QList<ProtocolEntry> storedProtocols(EvaluationTables& db)
{
    QList<ProtocolEntry> out;
    QSqlQuery q(db.store().db());
    q.exec(QStringLiteral("SELECT Protocolo, Descricao, Complemento FROM protocolos ORDER BY Protocolo"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// Writes the bytes exactly as given, so each test row controls encoding, line endings and empty
// lines; every call reuses the same name in the home and truncates it. An empty name comes back
// when the file cannot be opened. The QFile is closed when it leaves scope at return, before the
// caller reads the file.
QString writeFile(const TestHome& home, const QByteArray& bytes)
{
    const QString name = home.file(QStringLiteral("protocolos.txt"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return name;
}

} // namespace

class ProtocolsTest : public QObject {
    Q_OBJECT
private slots:
    // With the seed switched on, a new store starts with exactly commonSprintProtocols, in number
    // order.
    void newStoreStartsWithTheCommonProtocols()
    {
        SeedEnv seed("1");
        TestHome home;
        EvaluationTables db(home.path());
        const QList<ProtocolEntry> stored = storedProtocols(db);
        QCOMPARE(stored, commonSprintProtocols());
        QStringList names;
        for (const ProtocolEntry& p : stored) {
            names << p.description;
            // These bounds are the same ones readProtocolFile enforces: 129 is out of range and 51
            // characters is too long.
            QVERIFY(p.number >= 0 && p.number <= 128);
            QVERIFY(p.description.size() <= 50);
            QVERIFY(!p.complement.isEmpty());
        }
        QCOMPARE(names, QStringList({"20 M - PARCIAIS DE 10 M", "30 M - PARCIAIS DE 10 M", "40 M - PARCIAIS DE 10 M",
                                     "60 M", "100 M - PARCIAIS DE 10 M", "RAST - 6 X 35 M"}));
        // The open table shows them at once.
        QVERIFY(db.protocolos().findKey(6));
        QCOMPARE(db.protocolos().fieldByName("Descricao").asString(), QString("RAST - 6 X 35 M"));
    }

    void existingStoreKeepsItsProtocols_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("no protocols") << true;
        QTest::newRow("its own protocols") << false;
    }

    // The store is first made with the seed off, either left empty or given its own protocols.
    // Reopening it with the seed on must change nothing in either case, so seeding only applies to
    // a store that is new.
    void existingStoreKeepsItsProtocols()
    {
        QFETCH(bool, empty);
        TestHome home;
        QList<ProtocolEntry> before;
        {
            SeedEnv seed("0");
            EvaluationTables db(home.path());
            if (!empty)
                importProtocols(db.store(), {{1, "SPRINT DO LABORATÓRIO", "10 m"}, {90, "AGILIDADE", ""}});
            before = storedProtocols(db);
        }
        SeedEnv seed("1");
        EvaluationTables again(home.path());
        QCOMPARE(storedProtocols(again), before);
    }

    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("complement");
        // The title row is not counted, so 2 protocols remain. A row with no third column gets an
        // empty complement. The description comes back uppercased, and the carriage return does
        // not end up in "cones".
        QTest::newRow("titles, crlf, no complement")
            << QByteArray("Protocolo\tDescricao\tComplemento\r\n7\tsaída lançada 20 m\r\n8\tagilidade\tcones\r\n")
            << 2 << "AGILIDADE" << "cones";
        // Empty lines are skipped, a trailing tab gives an empty complement, and UTF-8 accents
        // survive the uppercasing.
        QTest::newRow("empty lines, utf-8")
            << QByteArray("\n7\tSAÍDA 20 M\t\n\n8\tImpulsão\tsalto\n") << 2 << "IMPULSÃO" << "salto";
        // The same word in Windows-1252 bytes is expected to read exactly as the UTF-8 row does.
        QTest::newRow("windows-1252") << (QByteArray("7\tA\n8\t") + toCp1252("Impulsão") + "\tsalto\n") << 2
                                      << "IMPULSÃO" << "salto";
    }

    void readsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(QString, second);
        QFETCH(QString, complement);
        TestHome home;
        const QList<ProtocolEntry> read = readProtocolFile(writeFile(home, bytes));
        QCOMPARE(read.size(), count);
        QCOMPARE(read.at(0).number, 7);
        QCOMPARE(read.at(1).number, 8);
        QCOMPARE(read.at(1).description, second);
        QCOMPARE(read.at(1).complement, complement);
    }

    void refusesABadFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // after the file name
        QTest::newRow("not a number") << QByteArray("7\tA\nsete\tB\n") << ", linha 2: \"sete\" não é um número de protocolo.";
        QTest::newRow("out of range") << QByteArray("129\tA\n") << ", linha 1: o número do protocolo deve estar entre 0 e 128.";
        // A description made only of spaces counts as missing.
        QTest::newRow("no description") << QByteArray("7\t  \n") << ", linha 1: falta a descrição do protocolo.";
        QTest::newRow("four columns") << QByteArray("7\tA\tB\tC\n")
                                      << ", linha 1: a linha tem mais de três colunas (número, descrição, complemento).";
        QTest::newRow("too long") << (QByteArray("7\t") + QByteArray(51, 'A') + "\n")
                                  << ", linha 1: a descrição tem mais de 50 caracteres.";
        QTest::newRow("twice") << QByteArray("7\tA\n\n7\tB\n") << ", linha 3: o protocolo 7 aparece mais de uma vez.";
    }

    void refusesABadFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestHome home;
        const QString file = writeFile(home, bytes);
        try {
            readProtocolFile(file);
            // Reached only if no exception was thrown.
            QFAIL("accepted");
        } catch (const StoreError& e) {
            QCOMPARE(e.text(), QStringLiteral("Arquivo de protocolos \"%1\"").arg(file) + message);
        }
    }

    // A title row followed by nothing but empty lines gives no protocols, and it is refused just
    // as a path that does not exist is.
    void refusesAnEmptyOrMissingFile()
    {
        TestHome home;
        const QString empty = writeFile(home, QByteArray("Protocolo\tDescricao\n\n"));
        QVERIFY_THROWS_EXCEPTION(StoreError, readProtocolFile(empty));
        QVERIFY_THROWS_EXCEPTION(StoreError, readProtocolFile(home.file("nao-existe.txt")));
    }

    void importAddsAndReplacesAndLeavesEvaluations()
    {
        DataFixture fx;
        importProtocols(fx.db->store(), {{1, "ANTIGO", "x"}, {2, "FICA", "y"}});
        fx.addEvaluation(5, 2, 0, {{10, 2000}, {10, 1500}});
        // The refresh makes the evaluation written by the fixture visible before findKey.
        fx.db->maval().refresh();
        QVERIFY(fx.db->maval().findKey(5));
        fx.db->maval().edit();
        fx.db->maval().fieldByName("ProtocoloD").setValue(QStringLiteral("ANTIGO"));
        fx.db->maval().post();

        // Number 1 exists, so it counts as replaced; number 3 is new, so it counts as inserted.
        // Number 2 is not in this import and stays as it was.
        const ImportCount n = importProtocols(fx.db->store(), {{1, "NOVO", "z"}, {3, "TERCEIRO", ""}});
        QCOMPARE(n.inserted, 1);
        QCOMPARE(n.replaced, 1);
        QCOMPARE(storedProtocols(*fx.db), (QList<ProtocolEntry>{{1, "NOVO", "z"}, {2, "FICA", "y"}, {3, "TERCEIRO", ""}}));
        // A second set of tables reads the store afresh. The evaluation still holds the old
        // description text "ANTIGO", so replacing protocol 1 did not rewrite it.
        EvaluationTables other(fx.home.path());
        QVERIFY(other.maval().findKey(5));
        QCOMPARE(other.maval().fieldByName("ProtocoloD").asString(), QString("ANTIGO"));
    }

    void failedImportStoresNothing()
    {
        DataFixture fx;
        // The store itself refuses 129, after 4 was written in the same transaction.
        QVERIFY_THROWS_EXCEPTION(StoreError, importProtocols(fx.db->store(), {{4, "QUATRO", ""}, {129, "FORA", ""}}));
        // The whole import is rolled back, including row 4, and no transaction is left open after
        // the error.
        QVERIFY(storedProtocols(*fx.db).isEmpty());
        QVERIFY(!fx.db->store().inTransaction());
    }
};

QObject* makeProtocolsTest() { return new ProtocolsTest; }

#include "tst_protocols.moc"
