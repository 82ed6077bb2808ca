// One table of bad stores and folders, run against the real start of the
// program this executable is built for (plix, print or plixaval): each is
// refused with one Portuguese error box that names the file and says the
// program ends, the exit status is 1, and the store keeps its bytes; or,
// where nothing is lost by it, the program opens normally.
#include "HelperPath.h"
#include "BadFolders.h"
#include "ProgramUnderTest.h"
#include "StoreMaker.h"
#include "TestHome.h"
#include "common/Guard.h"
#include "common/ScriptedDialogs.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Each value is one way of spoiling the store or its folder before the program starts. The switch
// in badStoreAtStart applies it. MissingFolder and Directory leave no store file at all, so no
// store is made for them.
enum class Bad {
    RandomBytes,
    CutInHalf,
    CutInsideHeader,
    Empty,
    TableMissing,
    FieldMissing,
    FieldOfAnotherType,
    Directory,
    ReadOnlyFile,
    ReadOnlyFolder,
    MissingFolder,
    ExclusiveLock,
    CorruptPages,
    WorkTablesOfRandomBytes,
    OddTextOfAnotherProgram,
};

// Texts another program may write: 10 KB where 50 characters are meant, NUL
// bytes, bytes that are not UTF-8, and words where numbers and dates belong.
const QStringList kOddText{
    QStringLiteral("UPDATE maval SET AvaliadoNome = replace(hex(zeroblob(5000)), '00', 'ÁB'), "
                   "AvaliadoObservacao = replace(hex(zeroblob(5000)), '00', 'Ç,'), "
                   "Observacoes = 'ANTES' || char(0) || 'DEPOIS' || char(9) || char(13) || char(10) || 'FIM', "
                   "AvaliadoApelido = CAST(X'C328FF4142' AS TEXT) WHERE Avaliacao <= 3"),
    QStringLiteral("UPDATE maval SET Data = 'não é data', Avaliadopesokg = 'setenta', Npontos = 'x', "
                   "Tempototal = 'muito' WHERE Avaliacao = 4"),
    QStringLiteral("UPDATE saval SET Milisegundos = 'abc', Metros = 'dez', Ms = X'00FF' "
                   "WHERE Avaliacao = 5 AND Sequencia = 2"),
    QStringLiteral("UPDATE avaliados SET Nome = replace(hex(zeroblob(5000)), '00', 'ÁB'), "
                   "Observacao = 'A' || char(0) || 'B', Modalidade = CAST(X'FFFE41' AS TEXT), "
                   "Nascimento = '31/02/2000' WHERE Avaliado = 1"),
    QStringLiteral("INSERT INTO protocolos (Protocolo, Descricao, Complemento) VALUES "
                   "(7, replace(hex(zeroblob(5000)), '00', 'P '), 'X' || char(0) || 'Y')"),
};

// Uses a fixed seed, so each row gets the same bytes on every run. The store uses seed 7 and the
// two work tables use seeds 3 and 4. bounded(256) gives 0 to 255, which covers every byte value.
QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

// Truncate replaces whatever the file held. The result is true only when the open succeeds and
// every byte is written, so a short write counts as a failure.
bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Shrinks the file in place to size bytes; a size of 0 leaves it empty. The result is
// QFile::resize's own.
bool cutFile(const QString& file, qint64 size) { return QFile(file).resize(size); }

// Closes the program's main window once it is shown, as its user would;
// with exercise, uses the program first.
class Closer : public QObject {
public:
    // Every 20 ms the timer looks for a visible top-level widget named "Form1" while no modal
    // dialog is up, so it never acts behind an error box. It must exist before
    // runProgramUnderTest, whose event loop is what makes the timer fire.
    explicit Closer(const QString& exercise = QString())
    {
        // exercise is captured by value because the constructor's argument is gone by the time the
        // timer fires.
        connect(&timer_, &QTimer::timeout, this, [this, exercise] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("Form1") && w->isVisible() && !QApplication::activeModalWidget()) {
                    // The timer stops before anything else, so a later tick cannot exercise or
                    // close the window a second time while this one is still running.
                    timer_.stop();
                    if (!exercise.isEmpty())
                        exerciseProgram(w, exercise);
                    w->close();
                    return;
                }
        });
        timer_.start(20);
    }

private:
    // Owned by the Closer: closer.reset() after the run destroys the timer and ends the polling.
    QTimer timer_;
};

} // namespace

// Lets QTest::addColumn<Bad> and QFETCH carry the enum in a QVariant.
Q_DECLARE_METATYPE(Bad)

class BadStoreTests : public QObject {
    Q_OBJECT

private slots:
    // Checks the lock helper before any row. Without it, the lock row would fail later with a
    // process that cannot start.
    void initTestCase()
    {
        QVERIFY(QFile::exists(helperPath(STORE_LOCKER)));
    }

    // says is the Portuguese phrase the single error box must contain. Rows with refused false
    // expect a normal start, so their says is empty. An empty file is taken as a new store.
    void badStoreAtStart_data()
    {
        QTest::addColumn<Bad>("bad");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("says");
        QTest::newRow("random bytes") << Bad::RandomBytes << true << "não é um banco de dados do sistema";
        QTest::newRow("cut in half") << Bad::CutInHalf << true << "danificado";
        QTest::newRow("cut inside its header") << Bad::CutInsideHeader << true << "danificado";
        QTest::newRow("empty file: a new store") << Bad::Empty << false << "";
        QTest::newRow("table missing") << Bad::TableMissing << true << "a tabela \"saval\" não existe";
        QTest::newRow("field missing") << Bad::FieldMissing << true << "falta o campo \"Observacao\"";
        QTest::newRow("field of another type") << Bad::FieldOfAnotherType << true
                                               << "o campo \"Milisegundos\" tem o tipo TEXT";
        QTest::newRow("a folder in its place") << Bad::Directory << true << "uma pasta com esse nome";
        QTest::newRow("read-only file") << Bad::ReadOnlyFile << true << "somente para leitura";
        QTest::newRow("read-only folder") << Bad::ReadOnlyFolder << true << "não permite gravação";
        QTest::newRow("missing folder") << Bad::MissingFolder << true << "não existe";
        QTest::newRow("exclusive lock of another program") << Bad::ExclusiveLock << true
                                                           << "em uso por outro programa";
        QTest::newRow("corrupt pages") << Bad::CorruptPages << true << "danificado";
        QTest::newRow("work tables of random bytes") << Bad::WorkTablesOfRandomBytes << false << "";
        QTest::newRow("10 KB texts, NUL, not UTF-8, words for numbers")
            << Bad::OddTextOfAnotherProgram << false << "";
    }

    void badStoreAtStart()
    {
        QFETCH(Bad, bad);
        QFETCH(bool, refused);
        QFETCH(QString, says);
        TestHome home;
        QString folder = home.path();
        // Kept in scope for the whole row, so the folder it set up stays as it is until the test
        // returns.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (bad == Bad::ReadOnlyFolder) {
            folder = home.file(QStringLiteral("protegida"));
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
        } else if (bad == Bad::MissingFolder) {
            // Two levels below home, neither of them created, so the store's folder itself is
            // missing.
            folder = home.file(QStringLiteral("sumiu/pasta"));
        }
        const QString store = QDir(folder).filePath(QStringLiteral("zarnel.db"));
        // makeStore runs for every row except the two that need the path free of a store file.
        if (bad != Bad::MissingFolder && bad != Bad::Directory)
            makeStore(folder);
        // The row count in maval that the accepted rows check against. It is zero where no store
        // was made.
        const int evaluations = bad == Bad::MissingFolder || bad == Bad::Directory ? 0 : 30;

        switch (bad) {
        case Bad::RandomBytes: QVERIFY(writeFile(store, randomBytes(64 * 1024, 7))); break;
        case Bad::CutInHalf: QVERIFY(cutFile(store, QFileInfo(store).size() / 2)); break;
        // 60 bytes ends inside SQLite's 100-byte file header, so even the header is incomplete.
        case Bad::CutInsideHeader: QVERIFY(cutFile(store, 60)); break;
        // An empty file: the program must treat it as a new store, and the test later expects 0
        // rows in maval.
        case Bad::Empty: QVERIFY(cutFile(store, 0)); break;
        case Bad::TableMissing: QVERIFY(alterStore(store, {QStringLiteral("DROP TABLE saval")})); break;
        // grupos is rebuilt with only Grupo and Temporada, so the Observacao column the program
        // needs is missing.
        case Bad::FieldMissing:
            QVERIFY(alterStore(store, {QStringLiteral("DROP TABLE grupos"),
                                       QStringLiteral("CREATE TABLE grupos (Grupo INTEGER, Temporada VARCHAR(40), "
                                                      "PRIMARY KEY (Grupo))")}));
            break;
        case Bad::FieldOfAnotherType:
            // saval is rebuilt with Milisegundos as TEXT, and the old rows are copied back. SELECT
            // * works here only because the new table keeps the old column count and order.
            QVERIFY(alterStore(store, {QStringLiteral("ALTER TABLE saval RENAME TO velha"),
                                       QStringLiteral("CREATE TABLE saval (Avaliacao INTEGER, Sequencia INTEGER, "
                                                      "Metros INTEGER, Milisegundos TEXT, Ms DOUBLE PRECISION, "
                                                      "Kmh DOUBLE PRECISION, Aceleracao DOUBLE PRECISION, Metrosacm "
                                                      "INTEGER, Milisegundosacm INTEGER, Msacm DOUBLE PRECISION, Kmhacm "
                                                      "DOUBLE PRECISION, Aceleracaoacm DOUBLE PRECISION, "
                                                      "PRIMARY KEY (Avaliacao, Sequencia))"),
                                       QStringLiteral("INSERT INTO saval SELECT * FROM velha"),
                                       QStringLiteral("DROP TABLE velha")}));
            break;
        // mkpath makes a folder at the store's own path.
        case Bad::Directory: QVERIFY(QDir().mkpath(store)); break;
        case Bad::ReadOnlyFile:
            // Only read bits are set; no one keeps write permission.
            QVERIFY(QFile::setPermissions(store, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            break;
        case Bad::ReadOnlyFolder:
            // lock() can fail where neither mounting nor permissions stop this user from writing;
            // the row is then skipped.
            if (!readOnly->lock())
                QSKIP("no read-only folder can be made here: mounting is not allowed and this user writes "
                      "through permissions");
            break;
        case Bad::CorruptPages: {
            QFile f(store);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Writes 12 KB of 0xA5 from offset 8192, that is three 4096-byte blocks starting with
            // the third, so only the middle of the file is overwritten.
            f.seek(4096 * 2);
            f.write(QByteArray(4096 * 3, '\xA5'));
            break;
        }
        case Bad::WorkTablesOfRandomBytes:
            // Random files are put beside the store under the work tables' names. The row expects
            // the program to start normally anyway.
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("S2.DB")), randomBytes(9000, 3)));
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("rast.db")), randomBytes(9000, 4)));
            break;
        case Bad::OddTextOfAnotherProgram: QVERIFY(alterStore(store, kOddText)); break;
        default: break;
        }

        QProcess locker;
        if (bad == Bad::ExclusiveLock) {
            // The helper prints "locked" once it holds the store. The test waits up to 30 s for
            // that line, or for the helper to exit, so the program never starts before the lock is
            // taken.
            locker.start(helperPath(STORE_LOCKER), {store});
            QVERIFY(locker.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(locker.canReadLine() || locker.state() == QProcess::NotRunning, 30000);
            QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
        }

        // Both digests are taken after the damage and the lock, so the checks below see only what
        // the program itself changed.
        const QMap<QString, QByteArray> before = folderDigest(folder);
        const QByteArray storeBefore = fileDigest(store);
        // Set in this process's environment because runProgramUnderTest runs the program inside
        // this process.
        qputenv("ZARNEL_HOME", QFile::encodeName(folder));

        ScriptedDialogs dialogs;
        std::unique_ptr<Closer> closer;
        if (bad == Bad::OddTextOfAnotherProgram) {
            // Outputs go to "relatorios"; file names are the ones offered.
            dialogs.fallback = [&](const DialogCall& c) -> QVariant {
                if (c.kind == DialogCall::SaveFile)
                    return QDir(folder).filePath(QStringLiteral("relatorios/")
                                                 + (c.defaultText.isEmpty() ? QStringLiteral("dados.sdf") : c.defaultText));
                return int(c.buttons & Yes ? Yes : Ok);
            };
        }
        // Only rows expected to open need a Closer; a refused start ends by itself after its box.
        // In the odd-text row the Closer also exercises the program with the folder before
        // closing.
        if (!refused)
            closer = std::make_unique<Closer>(bad == Bad::OddTextOfAnotherProgram ? folder : QString());
        const int status = runProgramUnderTest(*qApp);
        // Destroys the Closer, which stops its timer. The processEvents pass then handles whatever
        // events the run left queued.
        closer.reset();
        QCoreApplication::processEvents();

        if (bad == Bad::ExclusiveLock) {
            // The helper keeps the lock until the test closes its standard input and it ends; the
            // test waits up to 30 s for that.
            locker.closeWriteChannel();
            QVERIFY(locker.waitForFinished(30000));
        }

        QList<DialogCall> errors;
        for (const DialogCall& c : dialogs.calls())
            if (c.icon == MsgIcon::Critical)
                errors << c;
        // An accepted row needs status 0 and no critical box. The Empty row is not compared byte
        // for byte, since a new store is made in that empty file.
        if (!refused) {
            QCOMPARE(status, 0);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).text));
            QCOMPARE(rowsIn(store, QStringLiteral("maval")), bad == Bad::Empty ? 0 : evaluations);
            // Opening, showing and printing stored texts writes nothing (plix
            // keeps its capture journal in a file of its own).
            if (bad != Bad::Empty)
                QCOMPARE(fileDigest(store), storeBefore);
            return;
        }
        // A refused start must exit with 1 after exactly one dialog of any kind, and that dialog
        // must be the critical box.
        QCOMPARE(status, 1);
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first().text;
        qInfo("%s: %s", qPrintable(programUnderTestName()), qPrintable(text));
        QVERIFY2(text.contains(says), qPrintable(text));
        // With the folder missing, the message must name the folder; otherwise it must name the
        // store file.
        QVERIFY2(text.contains(bad == Bad::MissingFolder ? folder : store), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("O programa será encerrado; nenhum dado foi alterado.")), qPrintable(text));
        // The folder's path is removed first so that words inside the temporary path do not count
        // as English.
        const QString english = englishIn(QString(text).remove(folder));
        QVERIFY2(english.isEmpty(), qPrintable(english + QStringLiteral(" in: ") + text));
        // Nothing written, nothing left behind.
        QCOMPARE(fileDigest(store), storeBefore);
        // The lock row checks only the store file, not the rest of the folder.
        if (bad != Bad::ExclusiveLock)
            QCOMPARE(folderDigest(folder), before);
        // A refusal must not have made the output folder "relatorios".
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("relatorios"))));
    }
};

// Created without a parent, so whoever calls this must delete it.
QObject* makeBadStoreTests() { return new BadStoreTests; }

#include "tst_badstores.moc"
