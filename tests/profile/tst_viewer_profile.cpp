// The viewer's page "Perfil": figures per run following the evaluation, the
// graph area showing the model's curve or the athlete's trend, printing, and
// agreement with sprint-profile on the same evaluation.
#include "HelperPath.h"
#include "ProfilePage.h"
#include "ProfileStore.h"
#include "ViewerWindow.h"
#include "common/ScriptedDialogs.h"
#include "common/Settings.h"
#include "common/TextFormats.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Athlete 1: 7 (two runs of 3 × 10 m, 15/06/2024), 5 (20/01/2024), 9 (a
// falling speed, 01/03/2024); athlete 2: 10.
void fill(ProfileStore& s)
{
    s.addAthlete(1, QStringLiteral("ANA"));
    s.addAthlete(2, QStringLiteral("BRUNO"));
    SprintSpec a;
    a.number = 7;
    a.npontos = 3;
    a.reactionMs = 180;
    a.mass = 72.5;
    a.date = QDate(2024, 6, 15);
    // Two runs of three 10 m splits; the trend test expects run 2, built with the higher
    // acceleration, to be chosen as the better run.
    a.splits = modelSplits(9.5, 8.0, {10, 10, 10}) + modelSplits(9.6, 8.3, {10, 10, 10});
    s.addSprint(a);
    SprintSpec b;
    b.number = 5;
    b.mass = 71;
    b.date = QDate(2024, 1, 20);
    // No npontos, and the figures table for this evaluation has one column: the four splits make a
    // single run.
    b.splits = modelSplits(9.0, 7.2, {10, 10, 10, 10});
    s.addSprint(b);
    SprintSpec c;
    c.number = 9;
    c.date = QDate(2024, 3, 1);
    // 6.67 m/s then 6.25 m/s: the speed falls, so this evaluation yields no profile and no trend
    // point.
    c.splits = {{10, 1500}, {10, 1600}};
    s.addSprint(c);
    SprintSpec d;
    d.number = 10;
    d.athlete = 2;
    // No date set, so the trend for athlete 2 is expected to start at the store's default date,
    // 01/03/2024.
    d.splits = modelSplits(8, 7, {10, 10});
    s.addSprint(d);
}

// A filled store plus a shown viewer window opened on its home folder. Tests that need the store
// changed must destroy and rebuild the window.
struct Viewer {
    ProfileStore store;
    std::unique_ptr<viewer::TForm1> w;

    // settings: the settings file as a user typed it, when given.
    explicit Viewer(const QByteArray& settings = {})
    {
        // The store is filled and the settings file written before the window is created, so the
        // window starts with both already in place.
        fill(store);
        if (!settings.isEmpty()) {
            // Creates the settings folder if it is missing, so the file can be opened for writing.
            QDir().mkpath(QFileInfo(Settings::fileName()).path());
            QFile f(Settings::fileName());
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(settings);
        }
        w = std::make_unique<viewer::TForm1>(store.home.path());
        w->FormCreate();
        w->show();
    }
    ProfilePage& page() const { return *w->profilePage(); }
    void showPage() const { w->pages()->setCurrentWidget(w->profilePage()); }
    // Positions the athlete table on the athlete, then the evaluation table on the evaluation,
    // then selects that record's grid row, as a user's click would.
    void showEvaluation(int athlete, int evaluation) const
    {
        w->aval().findKey(athlete);
        w->maval().findKey(evaluation);
        DBGrid* g = w->evaluationGrid();
        g->selectionModel()->select(g->model().index(w->maval().recNo(), 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Finds the figures row whose vertical header reads row and returns the text of the given
    // run's column. An empty item gives an empty string; a missing row gives "<no row>", so a
    // misspelt row name cannot pass as an empty cell.
    QString cell(const char* row, int column) const
    {
        QTableWidget* t = page().figures();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->verticalHeaderItem(r)->text() == QString::fromUtf8(row))
                return t->item(r, column) ? t->item(r, column)->text() : QString();
        return QStringLiteral("<no row>");
    }
};

// Runs the installed tool with --json on the home folder. A timeout or a non-zero exit gives an
// empty object, so the caller's checks fail on the missing keys.
QJsonObject toolJson(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(helperPath(SPRINT_PROFILE), QStringList{"--home", home, "--json"} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

class ViewerProfileTest : public QObject {
    Q_OBJECT
private slots:
    void pageBesideTheOthers()
    {
        Viewer v;
        QTabWidget* pc = v.w->pages();
        // Perfil is the third tab, after Resultados and Rast.
        QCOMPARE(pc->count(), 3);
        QCOMPARE(pc->tabText(0), QStringLiteral("Resultados"));
        QCOMPARE(pc->tabText(1), QStringLiteral("Rast"));
        QCOMPARE(pc->tabText(2), QStringLiteral("Perfil"));
        QVERIFY(pc->isTabVisible(2));
        // Another evaluation still brings back "Resultados" from any page but this one.
        v.showEvaluation(1, 7);
        QCOMPARE(pc->currentIndex(), 0);
    }

    // Hiding the RAST page (another evaluation) leads to "Resultados", as
    // before the profile's page existed, not to the page beside it.
    void rastPageHiddenLeadsToResults()
    {
        Viewer v;
        SprintSpec rast;
        rast.number = 20;
        rast.npontos = 1;
        // Six 35 m splits with npontos 1 make six one-split runs, the kind of evaluation that
        // makes the RAST page visible.
        rast.splits = {{35, 5000}, {35, 5100}, {35, 5200}, {35, 5300}, {35, 5400}, {35, 5500}};
        // The old window is destroyed before the store is changed, and a new one is built so that
        // it reads evaluation 20.
        v.w.reset();
        v.store.addSprint(rast);
        v.w = std::make_unique<viewer::TForm1>(v.store.home.path());
        v.w->FormCreate();
        v.w->show();
        v.showEvaluation(1, 20);
        QVERIFY(v.w->rastPageVisible());
        // The RAST page is made current before switching evaluations; hiding it must lead to index
        // 0 even though Perfil is also a visible page.
        v.w->pages()->setCurrentIndex(1);
        v.showEvaluation(1, 7);
        QVERIFY(!v.w->rastPageVisible());
        QCOMPARE(v.w->pages()->currentIndex(), 0);
        QCOMPARE(v.w->graphBox()->title().startsWith(QStringLiteral("Gráfico Perfil")), false);
    }

    void figuresFollowTheEvaluation()
    {
        Viewer v;
        v.showEvaluation(1, 5);
        v.showPage();
        // Evaluation 5 is a single run, so there is one column; evaluation 7 has two runs,
        // labelled C1 and C2.
        QCOMPARE(v.page().figures()->columnCount(), 1);
        QCOMPARE(v.w->graphBox()->title(), QStringLiteral("Gráfico Perfil - Avaliação 5 - modelo simples"));
        v.showEvaluation(1, 7);
        // While Perfil is shown, changing the evaluation keeps it shown instead of going back to
        // Resultados.
        QCOMPARE(v.w->pages()->currentWidget(), v.w->profilePage());
        QCOMPARE(v.page().figures()->columnCount(), 2);
        QCOMPARE(v.page().figures()->horizontalHeaderItem(1)->text(), QStringLiteral("C2"));
        QCOMPARE(v.w->graphBox()->title(), QStringLiteral("Gráfico Perfil - Avaliação 7 - modelo simples"));
        // The label's pixmap must equal the page's bitmap. The bitmap is converted to the label's
        // image format so that a format difference alone does not fail the compare.
        QCOMPARE(v.w->graphImage()->pixmap().toImage(), v.page().bitmap().convertToFormat(v.w->graphImage()->pixmap().toImage().format()));
        // Whole milliseconds: close to the parameters the splits came from.
        QCOMPARE(v.cell("MSS (m/s)", 0), QStringLiteral("9,50"));
        QVERIFY(std::abs(v.cell("MAC (m/s²)", 1).replace(',', '.').toDouble() - 8.3) < 0.05);
        QCOMPARE(v.cell("Parciais", 0), QStringLiteral("3"));
        QVERIFY(!v.cell("F0 (N)", 0).isEmpty());
        // Under the simple model the time correction shows as 0,000.
        QCOMPARE(v.cell("Correção (s)", 0), QStringLiteral("0,000"));
        // The curve: a tag per run and a cross at each measured split speed.
        const ChartCanvas& c = v.page().canvas();
        QCOMPARE(c.tags().size(), size_t(2));
        QCOMPARE(c.tags()[0].text.trimmed(), QStringLiteral("C1"));
        QCOMPARE(c.tags()[1].boxColor, QColor(0, 0, 255));

        v.showEvaluation(1, 9);
        // Evaluation 9 has no model: the MSS cell is empty and the reason goes to the notes,
        // prefixed with the run's label.
        QCOMPARE(v.cell("MSS (m/s)", 0), QString());
        QVERIFY(v.page().notes().contains(QStringLiteral(
            "C1: a velocidade não aumenta da primeira parcial (6,67 m/s) para a segunda (6,25 m/s).")));
        // With no settings file, the environment line shows 1,75 m, 25,0 °C, 760 mmHg and 0,0 m/s.
        QVERIFY(v.page().notes().endsWith(QStringLiteral("Ambiente: 1,75 m; 25,0 °C; 760 mmHg; vento 0,0 m/s")));
    }

    // The settings as typed, with the decimal comma of the windows; a value
    // that cannot be read is named in one box, the first time the page shows.
    void settingsAsTypedAndTheUnreadableNamedOnce()
    {
        ScriptedDialogs dialogs;
        // Only Altura is unreadable; Temperatura and Vento use the decimal comma and must be read
        // as 18.5 and -1.5.
        Viewer v("[Parametros]\nAltura=alto\nTemperatura=18,5\nVento=-1,5\n");
        v.showEvaluation(1, 5);
        // No box while the page is hidden. QTRY_COMPARE then gives the event loop time, in case
        // the box is raised after the page is shown.
        QVERIFY(dialogs.calls().isEmpty());
        v.showPage();
        QTRY_COMPARE(dialogs.calls().size(), 1);
        const DialogCall& box = dialogs.calls().first();
        QCOMPARE(box.caption, QStringLiteral("Configuração inválida"));
        QCOMPARE(box.icon, MsgIcon::Warning);
        QCOMPARE(box.buttons, int(Ok));
        QVERIFY2(box.text.startsWith(QStringLiteral("Configuração \"Altura\" inválida (\"alto\"): não é um número")),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(Settings::fileName()));
        QVERIFY(!box.text.contains(QStringLiteral("Temperatura")) && !box.text.contains(QStringLiteral("Vento")));
        // The unreadable height falls back to 1,75 m, while the readable values are used as
        // written.
        QVERIFY(v.page().notes().endsWith(QStringLiteral("Ambiente: 1,75 m; 18,5 °C; 760 mmHg; vento -1,5 m/s")));
        // Once: not again when the page comes back, nor for another evaluation.
        v.w->pages()->setCurrentIndex(0);
        v.showEvaluation(1, 7);
        v.showPage();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.calls().size(), 1);
        // The settings file is removed so that later tests see the default values.
        QFile::remove(Settings::fileName());
    }

    void leavingThePageBringsBackTheSelectionGraph()
    {
        Viewer v;
        v.showEvaluation(1, 7);
        // Selecting an evaluation draws the selection graph, titled "Gráfico M/S".
        QTRY_VERIFY(v.w->drawCount() > 0);
        const QString selectionTitle = v.w->graphBox()->title();
        QCOMPARE(selectionTitle, QStringLiteral("Gráfico M/S"));
        v.showPage();
        const int draws = v.w->drawCount();
        v.showEvaluation(1, 5); // no selection graph while the page is shown
        const int ticks = v.w->idleTicks();
        // Waits for several idle ticks so that any pending redraw would have happened, then checks
        // that none did while the page was shown.
        QTRY_VERIFY(v.w->idleTicks() > ticks + 2);
        QCOMPARE(v.w->drawCount(), draws);
        v.w->pages()->setCurrentIndex(0);
        // Going back to Resultados draws the selection graph exactly once and restores its title.
        QTRY_COMPARE(v.w->drawCount(), draws + 1);
        QCOMPARE(v.w->graphBox()->title(), selectionTitle);
    }

    void variantAndTrend()
    {
        Viewer v;
        v.showEvaluation(1, 7);
        v.showPage();
        // Evaluation 7 has three splits per run, enough for the correction model, so MSS is still
        // filled.
        v.page().setVariant(profile::Variant::TimeCorrection);
        QCOMPARE(v.w->graphBox()->title(), QStringLiteral("Gráfico Perfil - Avaliação 7 - modelo com correção de tempo"));
        QVERIFY(!v.cell("MSS (m/s)", 0).isEmpty());
        v.page().setVariant(profile::Variant::Simple);
        v.page().trendButton()->click();
        QCOMPARE(v.page().view(), ProfilePage::View::Trend);
        // 5 and 7 in date order; 9 has no profile.
        const auto& points = v.page().trend();
        QCOMPARE(points.size(), size_t(2));
        QCOMPARE(points[0].avaliacao, 5);
        QCOMPARE(points[1].avaliacao, 7);
        QCOMPARE(points[1].run, 2); // the better run of 7
        // The title counts days from the date of the earliest point.
        QCOMPARE(v.w->graphBox()->title(), QStringLiteral("Gráfico Tendência - ANA - dias desde 20/01/2024"));
        QCOMPARE(v.page().canvas().tags().size(), size_t(3));
        QCOMPARE(v.page().canvas().tags()[2].text.trimmed(), QStringLiteral("PMAX"));
        // Another athlete: the trend is read again.
        v.showEvaluation(2, 10);
        QCOMPARE(v.page().trend().size(), size_t(1));
        QCOMPARE(v.page().trend()[0].avaliacao, 10);
        QCOMPARE(v.w->graphBox()->title(), QStringLiteral("Gráfico Tendência - BRUNO - dias desde 01/03/2024"));
    }

    // The page, the trend and the tool give the same figures.
    void agreesWithTheTool()
    {
        Viewer v;
        const QJsonObject json = toolJson(v.store.home.path(), {"--evaluation", "7"});
        const QJsonArray runs = json["avaliacoes"][0]["corridas"].toArray();
        QCOMPARE(runs.size(), 2);
        v.showEvaluation(1, 7);
        v.showPage();
        const profile::EvaluationProfile& shown = v.page().currentProfile();
        // For each run, the page's stored model must match the tool's JSON, and the table cells
        // must be the tool's value formatted as "##0.00".
        for (int k = 0; k < 2; ++k) {
            const QJsonObject m = runs[k]["modelo"].toObject();
            const profile::RunProfile& r = shown.runs[size_t(k)];
            QCOMPARE(r.model.mss, m["mss_ms"].toDouble());
            QCOMPARE(r.model.tau, m["tau_s"].toDouble());
            QCOMPARE(r.model.pmax, m["pmax_wkg"].toDouble());
            QCOMPARE(r.fv.f0, runs[k]["forca_velocidade"]["f0_n"].toDouble());
            QCOMPARE(v.cell("MSS (m/s)", k), formatFloat(m["mss_ms"].toDouble(), QStringLiteral("##0.00")));
            QCOMPARE(v.cell("V0 (m/s)", k),
                     formatFloat(runs[k]["forca_velocidade"]["v0_ms"].toDouble(), QStringLiteral("##0.00")));
        }
        v.page().setView(ProfilePage::View::Trend);
        // Trend point 1 is evaluation 7. Its figures must equal the tool's run 2, the better run.
        const profile::TrendPoint& point = v.page().trend()[1];
        QCOMPARE(point.avaliacao, 7);
        const QJsonObject best = runs[1]["modelo"].toObject();
        QCOMPARE(point.mss, best["mss_ms"].toDouble());
        QCOMPARE(point.mac, best["mac_ms2"].toDouble());
        QCOMPARE(point.pmax, best["pmax_wkg"].toDouble());
        // The same with the correction, through the athlete's listing.
        const QJsonObject corrected = toolJson(v.store.home.path(), {"--athlete", "1", "--model", "correcao"});
        v.page().setVariant(profile::Variant::TimeCorrection);
        const auto& points = v.page().trend();
        QCOMPARE(points.size(), size_t(2));
        const QJsonArray list = corrected["avaliacoes"].toArray();
        QCOMPARE(list[0]["avaliacao"].toInt(), 5);
        QCOMPARE(points[0].mss, list[0]["corridas"][0]["modelo"]["mss_ms"].toDouble());
    }

    void printsTheGraph()
    {
        Viewer v;
        v.showEvaluation(1, 7);
        v.showPage();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("perfil.pdf"));
        // printDevice is swapped for a PDF writer on a temporary path. More than 1000 bytes is
        // taken to mean that something was drawn.
        v.page().printDevice = [&](QWidget*) { return std::make_unique<QPdfWriter>(pdf); };
        v.page().printButton()->click();
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // A null device stands for a cancelled dialog: printGraph then returns false.
        v.page().printDevice = [](QWidget*) { return std::unique_ptr<QPagedPaintDevice>(); };
        QVERIFY(!v.page().printGraph()); // cancelled: nothing, no message
    }
};

// Returns a new test object for the test runner; the caller owns it.
QObject* makeViewerProfileTest() { return new ViewerProfileTest; }

#include "tst_viewer_profile.moc"
