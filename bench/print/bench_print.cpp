// Report packages, the viewer's PDF of a large package, lists and exports.
#include "OwnStores.h"
#include "data/Store.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "print/DataExport.h"
#include "print/EvaluationReport.h"
#include "print/ListReport.h"
#include "print/PrintFields.h"
#include "print/PrinterData.h"
#include "print/ReportPackage.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QDir>
#include <map>
#include <memory>
#include <benchmark/benchmark.h>

using namespace zarnel;

namespace {

// The programs this bench starts are built beside it (names given at build
// time, so the compile line holds no build folder).
[[maybe_unused]] QString besideMe(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(name);
}

// A store of n evaluations with splits each (a reaction split and 20 of 5 m).
void fillStore(Store& store, int n, int splits)
{
    Transaction t(store);
    QSqlQuery m(store.db()), s(store.db());
    m.prepare("INSERT INTO maval (Avaliacao, AvaliadoNome, GrupoTemporada, Avaliadoidade, AvaliadoSexo, Avaliadopesokg, "
              "Data, ProtocoloD, Tipo, AvaliadoApelido, AvaliadoN, GrupoN, Observacoes, Qtdcorridas, Npontos, "
              "Distanciatotal, Tempototal, Velocidademaxima, Velocidademinima, Velocidademedia, Kmhmax, kmhmin, kmhmed, "
              "Aceleracaomaxima, Aceleracaominima, Aceleracaomedia, fadiga, Avaliador) "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.prepare("INSERT INTO saval (Avaliacao, Sequencia, Metros, Milisegundos, Ms, Kmh, Aceleracao, Metrosacm, "
              "Milisegundosacm, Msacm, Kmhacm, Aceleracaoacm) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int e = 1; e <= n; ++e) {
        const QVariantList v{e, QStringLiteral("ATLETA NÚMERO %1").arg(e), QStringLiteral("SUB-20"), 19, QStringLiteral("M"),
                             71.5, QStringLiteral("2004-03-05"), QStringLiteral("20 X 5 M"), QStringLiteral("Cabo"),
                             QStringLiteral("APELIDO"), e % 50, 3,
                             QStringLiteral("Sem queixas; vento a favor durante a série, pista molhada."), 1, splits,
                             splits * 5, 12345, 8.7, 3.1, 6.2, 31.32, 11.16, 22.32, 4.5, -0.5, 1.2, 12.5,
                             QStringLiteral("AVALIADOR")};
        for (int i = 0; i < v.size(); ++i)
            m.bindValue(i, v[i]);
        if (!m.exec())
            throw StoreError(QStringLiteral("bench fill failed"));
        for (int q = 0; q <= splits; ++q) {
            const double ms = q == 0 ? 0 : 3 + (q % 7) * 0.8;
            const QVariantList r{e, q, q == 0 ? 0 : 5, q == 0 ? 180 : 700, ms, ms * 3.6, 0.5, q * 5, q * 700, ms, ms * 3.6, 0.5};
            for (int i = 0; i < r.size(); ++i)
                s.bindValue(i, r[i]);
            if (!s.exec())
                throw StoreError(QStringLiteral("bench fill failed"));
        }
    }
    t.commit();
}

QList<int> allRows(const Table& t)
{
    QList<int> rows;
    for (int i = 0; i < t.recordCount(); ++i)
        rows << i;
    return rows;
}

void writeReports(TD& td, const QString& stub, const QString& path)
{
    ReportPackage p(stub);
    p.starter = nullptr;
    p.BeginPackage(path);
    writeReportGeometry(p);
    for (int row : allRows(td.maval())) {
        td.maval().moveTo(row);
        writeEvaluationReport(p, evaluationInput(td.maval(), td.saval()), QStringLiteral("LABORATÓRIO"));
    }
    p.FinishPackage(path);
}

QString stubPath([[maybe_unused]] const QTemporaryDir& dir)
{
#ifdef MLQ_PATH
    return besideMe(MLQ_PATH);
#else
    const QString p = dir.filePath("mlq.dll");
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1 << 20, 'x'));
    return p;
#endif
}

// Stores opened and filled once per process for each size; closed before
// the application object goes.
std::map<int, std::unique_ptr<TD>> made;

// ZARNEL_BENCH_PRINT_OUT=FOLDER keeps a copy of the file a case wrote last,
// so two builds' bytes can be compared.
void keepOutput(const QString& path)
{
    const QString folder = qEnvironmentVariable("ZARNEL_BENCH_PRINT_OUT");
    if (folder.isEmpty())
        return;
    const QString kept = QDir(folder).filePath(QFileInfo(path).fileName());
    QFile::remove(kept);
    QFile::copy(path, kept);
}

TD& dataOf(int evaluations)
{
    static QTemporaryDir dir;
    auto& td = made[evaluations];
    if (!td) {
        const QString folder = dir.filePath(QString::number(evaluations));
        QDir().mkpath(folder);
        td = std::make_unique<TD>(folder);
        fillStore(td->store(), evaluations, 20);
        td->maval().refresh();
    }
    return *td;
}

void BM_ReportPackage1000(benchmark::State& state)
{
    TD& td = dataOf(1000);
    QTemporaryDir out;
    const QString stub = stubPath(out);
    const QString path = out.filePath("impresso.exe");
    for (auto _ : state)
        writeReports(td, stub, path);
    state.counters["package_MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_ReportPackage1000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MLQ_PATH
// The viewer stub started as that package, writing every page to a PDF.
void BM_ViewerPdf1000(benchmark::State& state)
{
    TD& td = dataOf(1000);
    QTemporaryDir out;
    const QString path = out.filePath("impresso.exe");
    writeReports(td, besideMe(MLQ_PATH), path);
    const QString pdf = out.filePath("impresso.pdf");
    for (auto _ : state) {
        QProcess proc;
        proc.start(path, {QStringLiteral("--pdf"), pdf});
        if (!proc.waitForFinished(600000) || proc.exitCode() != 0) {
            state.SkipWithError("viewer failed");
            break;
        }
    }
    state.counters["pdf_MB"] = double(QFile(pdf).size()) / 1e6;
}
BENCHMARK(BM_ViewerPdf1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
#endif

void BM_Export10k(benchmark::State& state)
{
    TD& td = dataOf(10000);
    QTemporaryDir out;
    const QString path = out.filePath("dados.sdf");
    const QList<int> rows = allRows(td.maval());
    for (auto _ : state) {
        ExportFile f(path);
        writeEvaluationExport(f, td.maval(), td.saval(), rows);
        f.commit();
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    keepOutput(path);
}
BENCHMARK(BM_Export10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// A list of every evaluation, from rebuilding "S2.DB" to the finished
// package: three columns sorted by name, widths measured over all rows.
void BM_List10k(benchmark::State& state)
{
    TD& td = dataOf(10000);
    QTemporaryDir out;
    const QString stub = stubPath(out);
    const QString path = out.filePath("lista.exe");
    const QList<int> rows = allRows(td.maval());
    int width = 0;
    for (auto _ : state) {
        td.fillListTable(rows);
        td.openListQuery(QStringLiteral("SELECT Avaliacao,AvaliadoNome,Tempototal from s2 ORDER BY AvaliadoNome"));
        ListData list = listOfTable(*td.listQuery());
        measureListColumns(list);
        width = listWidth(list);
        ReportPackage p(stub);
        p.starter = nullptr;
        p.BeginPackage(path);
        writeList(p, list, width);
        p.FinishPackage(path);
    }
    state.counters["width"] = width;
    state.counters["package_MB"] = double(QFile(path).size()) / 1e6;
    keepOutput(path);
}
BENCHMARK(BM_List10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every evaluation of a store of 1,000,000 (about 6,000,000 splits) made by
// fixture-gen: from the first block read to the file in place, as "Exportar
// Dados" writes it with every row selected. The store is made once per run
// in a temporary folder (about a minute), or taken from the folder in
// ZARNEL_BENCH_STORE_1M (a zarnel.db made by `fixture-gen -n 1000000`).
// Pick it with --benchmark_filter=1M; the file is about 1 GB.
void BM_Export1M(benchmark::State& state)
{
    static QTemporaryDir made;
    QString folder = qEnvironmentVariable("ZARNEL_BENCH_STORE_1M");
    if (folder.isEmpty()) {
#ifdef FIXTURE_GEN
        folder = made.path();
        if (!QFile::exists(QDir(folder).filePath("zarnel.db"))) {
            QProcess gen;
            gen.start(besideMe(FIXTURE_GEN), {QStringLiteral("-d"), folder, QStringLiteral("-n"), QStringLiteral("1000000")});
            if (!gen.waitForFinished(-1) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0) {
                state.SkipWithError("fixture-gen failed");
                return;
            }
        }
#else
        state.SkipWithError("set ZARNEL_BENCH_STORE_1M to a folder with a 1M store");
        return;
#endif
    }
    // The printer's tables over that store; the benchmark selects every
    // evaluation.
    Store store(QDir(folder).filePath("zarnel.db"), schema::all());
    Table maval(store, printfields::maval());
    Table saval(store, printfields::saval());
    printfields::attachTotalTimeText(maval);
    maval.open();
    const QList<int> rows = allRows(maval);
    QTemporaryDir out;
    const QString path = out.filePath("dados.sdf");
    int blocks = 0;
    for (auto _ : state) {
        ExportFile f(path);
        if (!writeEvaluationExport(f, maval, saval, rows, [&](int, int) { return ++blocks > 0; })) {
            state.SkipWithError("export stopped");
            break;
        }
        f.commit();
    }
    state.counters["evaluations"] = double(rows.size());
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_Export1M)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.clear();
    return 0;
}
