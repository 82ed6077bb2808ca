// sprint-profile: the command line, its table and JSON, and its refusals.
#include "HelperPath.h"
#include "ProfileStore.h"
#include "ProfileReport.h"
#include "SprintProfileTool.h"
#include "common/Settings.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <cmath>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Result of one in-process call of the tool: the exit status, and everything it wrote to its
// output and error streams, decoded as UTF-8.
struct Run {
    int status = 0;
    QString out;
    QString err;
};

// Calls runSprintProfile in the test's own process, giving it two C streams on temporary files,
// and reads the files back once the call returns. The argument list is passed as it is, with no
// program name in front, so callers start it with "--home".
Run run(const QStringList& args)
{
    // Opening each QTemporaryFile creates it and fixes its unique name, which fopen then reopens
    // for writing; both files are removed when this function returns.
    QTemporaryFile outFile, errFile;
    outFile.open();
    errFile.open();
    std::FILE* out = std::fopen(outFile.fileName().toLocal8Bit().constData(), "w");
    std::FILE* err = std::fopen(errFile.fileName().toLocal8Bit().constData(), "w");
    Run r;
    r.status = profile::runSprintProfile(args, out, err);
    // The streams are closed before reading back so that buffered output is written to the files;
    // reading earlier could return partial text.
    std::fclose(out);
    std::fclose(err);
    QFile o(outFile.fileName()), e(errFile.fileName());
    o.open(QIODevice::ReadOnly);
    e.open(QIODevice::ReadOnly);
    r.out = QString::fromUtf8(o.readAll());
    r.err = QString::fromUtf8(e.readAll());
    return r;
}

// Evaluation 7 of athlete 1: two runs of 10+10+10 m (reaction row first);
// 8: one split per run; 9: a run whose speed falls; 10 of athlete 2.
void fill(ProfileStore& s)
{
    // Athlete 3 gets no evaluation, so listing that athlete is expected to print only the table
    // header.
    s.addAthlete(1, QStringLiteral("ANA"));
    s.addAthlete(2, QStringLiteral("BRUNO"));
    s.addAthlete(3, QStringLiteral("CARLA"));
    SprintSpec a;
    a.number = 7;
    a.npontos = 3;
    a.reactionMs = 180;
    a.mass = 72.5;
    // With npontos 3 the six splits form two runs of three, one run from each modelSplits call;
    // the tests expect the fitted MSS back near 9.5 and 9.2.
    a.splits = modelSplits(9.5, 8.0, {10, 10, 10}) + modelSplits(9.2, 7.6, {10, 10, 10});
    s.addSprint(a);
    SprintSpec b;
    b.number = 8;
    b.npontos = 1;
    // Npontos 1 makes each 35 m split a run of its own, and the tool refuses the whole evaluation
    // because the model needs at least two splits per run.
    b.splits = {{35, 5000}, {35, 5100}};
    s.addSprint(b);
    SprintSpec c;
    c.number = 9;
    // Speeds are 10 m / 1.5 s = 6.67 m/s and then 10 m / 1.6 s = 6.25 m/s, so speed falls and the
    // tool gives this run a reason instead of a model.
    c.splits = {{10, 1500}, {10, 1600}};
    c.date = QDate(2024, 4, 2);
    s.addSprint(c);
    SprintSpec d;
    d.number = 10;
    d.athlete = 2;
    // With mass 0 the JSON has a null massa_kg, and there is no force-velocity profile, only its
    // reason.
    d.mass = 0;
    // Two gates for a two-parameter model: the fit has no residual, so epr_s is expected to be
    // null.
    d.splits = modelSplits(8, 7, {10, 10});
    s.addSprint(d);
}

} // namespace

class ToolTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments, the expected exit status and the exact error text: 2 for a
    // command line that cannot be used, 1 for a valid one that names data not in the store.
    void commandLineRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing chosen") << QStringList{} << 2
            << "sprint-profile: informe uma, e só uma, de --evaluation N, --athlete N ou --all (--help para ajuda)\n";
        QTest::newRow("two chosen") << QStringList{"--evaluation", "7", "--athlete", "1"} << 2
            << "sprint-profile: informe uma, e só uma, de --evaluation N, --athlete N ou --all (--help para ajuda)\n";
        QTest::newRow("unknown model") << QStringList{"--evaluation", "7", "--model", "duplo"} << 2
            << "sprint-profile: modelo desconhecido \"duplo\": use simples ou correcao\n";
        QTest::newRow("number") << QStringList{"--evaluation", "sete"} << 2
            << "sprint-profile: número de avaliação inválido: \"sete\"\n";
        QTest::newRow("not stored") << QStringList{"--evaluation", "99"} << 1
            << "sprint-profile: avaliação 99 não encontrada\n";
        QTest::newRow("no athlete") << QStringList{"--athlete", "99"} << 1
            << "sprint-profile: avaliado 99 não encontrado\n";
    }
    // The store is filled, so only the listed arguments can cause the refusal; every refusal must
    // also leave standard output empty.
    void commandLineRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        ProfileStore s;
        fill(s);
        const Run r = run(QStringList{"--home", s.home.path()} + args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QString());
    }

    // A home folder without the database must be refused with status 1, and the refusal must not
    // leave a new zarnel.db behind.
    void noStoreIsNotCreated()
    {
        TestHome empty;
        const Run r = run({"--home", empty.path(), "--all"});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.startsWith(QStringLiteral("sprint-profile: não há avaliações gravadas em")));
        QVERIFY(!QFile::exists(empty.file(QStringLiteral("zarnel.db"))));
        // A home path that does not exist at all gives a different message, still with status 1.
        const Run missing = run({"--home", empty.file(QStringLiteral("nada")), "--all"});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains(QStringLiteral("não existe")));
    }

    // The table is tab-separated: one header line, then one line per run. Columns checked are 0
    // evaluation, 3 date, 4 run, 5 model, 6 splits per run, 7 MSS, 14 mass, 15 F0, and the last,
    // the reason.
    void tableOfAnEvaluation()
    {
        ProfileStore s;
        fill(s);
        const Run r = run({"--home", s.home.path(), "--evaluation", "7"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        // SkipEmptyParts drops the empty piece after the final newline, so only real lines are
        // counted.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // header and two runs
        const QStringList head = lines[0].split(QLatin1Char('\t'));
        QCOMPARE(head.first(), QStringLiteral("Avaliação"));
        QCOMPARE(head.last(), QStringLiteral("Motivo"));
        const QStringList run2 = lines[2].split(QLatin1Char('\t'));
        QCOMPARE(run2.size(), head.size());
        QCOMPARE(run2[0], QStringLiteral("7"));
        // Evaluation 7 has no date set in fill, so this is the date the store gives by default.
        QCOMPARE(run2[3], QStringLiteral("01/03/2024"));
        QCOMPARE(run2[4], QStringLiteral("2"));
        QCOMPARE(run2[5], QStringLiteral("simples"));
        QCOMPARE(run2[6], QStringLiteral("3"));
        // Whole milliseconds: the parameters come back closely.
        const double mss = QString(run2[7]).replace(',', '.').toDouble();
        QVERIFY2(std::abs(mss - 9.2) < 0.05, qPrintable(run2[7]));
        // Mass is printed with six decimals and a comma.
        QCOMPARE(run2[14], QStringLiteral("72,500000"));
        QVERIFY(!run2[15].isEmpty()); // F0
        // A run that got a model has an empty reason column.
        QCOMPARE(run2.last(), QString());
    }

    void athleteTableAndReasons()
    {
        ProfileStore s;
        fill(s);
        // With correcao, evaluation 8 (one split per run) and evaluation 9 (one run of two splits)
        // each give a single line whose last column holds the reason.
        const Run r = run({"--home", s.home.path(), "--athlete", "1", "--model", "correcao"});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5); // header, 7 (two runs), 8, 9
        // Column 5 names the model in words, not by its option value.
        QCOMPARE(lines[1].split('\t')[5], QStringLiteral("com correção de tempo"));
        QCOMPARE(lines[3].split('\t').first(), QStringLiteral("8"));
        QCOMPARE(lines[3].split('\t').last(),
                 QStringLiteral("a avaliação tem 1 parcial por corrida; o modelo precisa de pelo menos duas"));
        QCOMPARE(lines[4].split('\t').last(),
                 QStringLiteral("o modelo com correção de tempo precisa de pelo menos três parciais por corrida"));
        // An athlete with no evaluations is not an error: status 0 and exactly the header.
        const Run none = run({"--home", s.home.path(), "--athlete", "3"});
        QCOMPARE(none.status, 0);
        QCOMPARE(none.out, profile::ProfileTable::header());
    }

    // "Altura" is written with a decimal comma and read as 1.8; "Vento" cannot be read, so the
    // tool warns on its error stream, uses 0 m/s and still exits with 0.
    void json()
    {
        ProfileStore s;
        fill(s);
        Settings::write(QStringLiteral("Altura"), QStringLiteral("1,80"));
        Settings::write(QStringLiteral("Vento"), QStringLiteral("forte"));
        const Run r = run({"--home", s.home.path(), "--all", "--json"});
        // The settings are blanked before any check, because a failing QCOMPARE returns from the
        // test at once and would otherwise leave them set for later tests.
        Settings::write(QStringLiteral("Altura"), QString());
        Settings::write(QStringLiteral("Vento"), QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QStringLiteral("sprint-profile: Configuração \"Vento\" inválida (\"forte\"): não é um número (vírgula "
                                       "ou ponto decimal, sem unidade); usado 0 m/s.\n"));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonObject o = doc.object();
        QCOMPARE(o["modelo"].toString(), QStringLiteral("simples"));
        QCOMPARE(o["ambiente"]["altura_m"].toDouble(), 1.8);
        const QJsonArray list = o["avaliacoes"].toArray();
        // --all lists the four evaluations, expected in the order 7, 8, 9, 10.
        QCOMPARE(list.size(), 4);
        const QJsonObject seven = list[0].toObject();
        QCOMPARE(seven["avaliacao"].toInt(), 7);
        QCOMPARE(seven["data"].toString(), QStringLiteral("2024-03-01"));
        QCOMPARE(seven["corridas"].toArray().size(), 2);
        const QJsonObject model = seven["corridas"][0]["modelo"].toObject();
        QVERIFY(std::abs(model["mss_ms"].toDouble() - 9.5) < 0.05);
        QVERIFY(seven["corridas"][0]["forca_velocidade"]["f0_n"].toDouble() > 0);
        // Evaluation 8 is refused as a whole: its reason sits on the evaluation and its run list
        // is empty. Evaluation 9 is refused per run: the reason sits in the run, next to a null
        // model.
        QVERIFY(list[1]["motivo"].isString());
        QVERIFY(list[1]["corridas"].toArray().isEmpty());
        QCOMPARE(list[2]["corridas"][0]["motivo"].toString(),
                 QStringLiteral("a velocidade não aumenta da primeira parcial (6,67 m/s) para a segunda (6,25 m/s)"));
        QVERIFY(list[2]["corridas"][0]["modelo"].isNull());
        // Two gates, two parameters: no residual error to speak of.
        const QJsonObject ten = list[3]["corridas"][0].toObject();
        QVERIFY(ten["modelo"]["epr_s"].isNull());
        QVERIFY(ten["forca_velocidade"].isNull());
        QCOMPARE(ten["motivo_forca_velocidade"].toString(), QStringLiteral("sem massa corporal (Kg) na avaliação"));
        QVERIFY(list[3]["massa_kg"].isNull());
    }

    // The installed program: Portuguese help, and the same table as in-process.
    void program()
    {
        ProfileStore s;
        fill(s);
        // The store is closed before a separate process opens the same home folder.
        s.close();
        QProcess p;
        p.start(helperPath(SPRINT_PROFILE), {"--help"});
        // Waits up to 60 s; a program that hangs or cannot start fails the check instead of
        // blocking the test.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(help.startsWith(QStringLiteral("Uso: sprint-profile [--home PASTA] (--evaluation N | --athlete N | --all) "
                                               "[--model simples|correcao] [--json]\n")));
        QVERIFY(help.contains(QStringLiteral("--model simples|correcao  o modelo (padrão simples)")));
        QVERIFY(help.contains(QStringLiteral("--evaluation N          a avaliação N")));
        p.start(helperPath(SPRINT_PROFILE), {"--home", s.home.path(), "--evaluation", "7"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The installed program's output must match the in-process call byte for byte, so the
        // table does not depend on how the tool is launched.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), run({"--home", s.home.path(), "--evaluation", "7"}).out);
    }
};

// Returns a new test object for the test runner; the caller owns it.
QObject* makeToolTest() { return new ToolTest; }

#include "tst_tool.moc"
