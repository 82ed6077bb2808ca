// The printer's main window: start-up, the grid, reports of the selected
// evaluations in table order, viewing earlier packages, the data export.
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "common/Cp1252.h"
#include "common/ScriptedDialogs.h"
#include "common/Settings.h"
#include "data/DBGrid.h"
#include "data/LabName.h"
#include "data/Store.h"
#include "data/Table.h"
#include "data/WorkTable.h"
#include "print/PrinterData.h"
#include "print/ColumnChooser.h"
#include "print/PrintFields.h"
#include "print/PrinterWindow.h"
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriterionDialog.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// One call to the form's starter: the package path and whether it was asked to open maximised.
struct Started {
    QString path;
    bool maximised = false;
};

// A program folder with a stub, a store of evaluations and the window.
struct Printer {
    // Members are destroyed in reverse order: the form goes before the TD it was given, and the TD
    // before the home folder it lives in.
    TestHome home;
    std::unique_ptr<TD> td;
    std::unique_ptr<TForm1> form;
    QList<Started> started;

    // Building a Printer writes the stub unless told not to and opens the data on the home folder.
    // Evaluations are added afterwards, before open().
    explicit Printer(bool withStub = true)
    {
        if (withStub)
            writeStub(home.file("mlq.dll"), 256);
        td = std::make_unique<TD>(home.path());
    }
    void open()
    {
        // The table is refreshed first, so evaluations added after construction appear in the
        // grid. FormCreate runs only after the starter and stub path are in place.
        td->maval().refresh();
        form = std::make_unique<TForm1>(*td);
        // Replaces launching with a record in started. The lambda captures this, which owns the
        // form, so it cannot outlive the Printer.
        form->starter = [this](const QString& p, bool max) { started.append({p, max}); };
        form->stubPath = home.file("mlq.dll");
        form->show();
        form->FormCreate();
    }
    // Control-click on the rows of the given evaluation numbers, in that order.
    void select(const QList<int>& numbers)
    {
        DBGrid& g = form->grid();
        for (int n : numbers) {
            // When numbers repeat in the table, the last matching record wins. A failed QVERIFY
            // leaves only this helper, not the calling test.
            int row = -1;
            for (int r = 0; r < td->maval().recordCount(); ++r)
                if (td->maval().recordAt(r).asInteger(QStringLiteral("Avaliacao")) == n)
                    row = r;
            QVERIFY(row >= 0);
            g.scrollTo(g.model().index(row, 0));
            // The cell is measured after scrollTo, so the click point lies inside the viewport.
            // The click goes to column 1.
            const QRect cell = g.visualRect(g.model().index(row, 1));
            QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
};

// Ticks the item with this label in a chooser list.
void tickItem(QListWidget* list, const QString& label)
{
    // The first item whose label matches exactly is checked. A missing label fails the test
    // through QFAIL.
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == label) {
            list->item(r)->setCheckState(Qt::Checked);
            return;
        }
    QFAIL(qPrintable("no item " + label));
}

// Three evaluations of named athletes (7 without a nickname), two selected
// besides 7; the chooser ticks the given columns and sorts by "Nome".
void prepareList(Printer& p, const QStringList& columns, QString* query = nullptr, int* previewRows = nullptr)
{
    // Evaluation 3 carries a nickname and a 255-character observation, 7 has neither, 12 has a
    // total time, and 20 is left unselected.
    addEvaluation(p.td->store(), 3, {{"AvaliadoNome", QStringLiteral("CARLA")}, {"AvaliadoApelido", QStringLiteral("CACA")},
                                     {"AvaliadoObservacao", QString(255, QLatin1Char('X'))}});
    addEvaluation(p.td->store(), 7, {{"AvaliadoNome", QStringLiteral("ANA")}});
    addEvaluation(p.td->store(), 12, {{"AvaliadoNome", QStringLiteral("BRUNO")}, {"Tempototal", 65432}});
    addEvaluation(p.td->store(), 20, {{"AvaliadoNome", QStringLiteral("DORA")}});
    p.open();
    p.select({12, 3, 7});
    p.form->runChooser = [=](Tsellis& t) {
        for (const QString& c : columns)
            tickItem(t.dai(), c);
        if (!columns.isEmpty())
            tickItem(t.cla(), QStringLiteral("Nome"));
        if (query)
            *query = t.queryText();
        if (previewRows)
            *previewRows = t.preview()->model() ? t.preview()->model()->rowCount() : -1;
    };
}

// Body lines start with 0x03 followed by "Avaliação : ", 13 characters in all. The next four
// characters hold the number, trimmed of padding.
QStringList evaluationNumbersIn(const QString& package)
{
    QStringList out;
    for (const QString& l : readPackage(package).lines)
        if (l.startsWith(QStringLiteral("\x03" "Avaliação : ")))
            out << l.mid(13, 4).trimmed();
    return out;
}

} // namespace

class WindowTests : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, so each one gets its own two-minute watchdog.
    void init() { startWatchdog(120000); }
    void startUp_data();
    void startUp();
    void gridShowsThePrintersFields();
    void reportVisitsSelectionInTableOrder();
    void reportRefusals_data();
    void reportRefusals();
    void viewButtonsOpenTheSameDialog();
    void exportOfEvaluationsAndSplits();
    void exportToAnUnwritableFolder();
    void criteriaNarrowTheGrid();
    void listOfTheSelectedEvaluations();
    void listOfTextsWithLineBreaks();
    void chooserShowsWholeNamesAndInstructions();
    void listRefusals_data();
    void listRefusals();
    void listExport();
    void laboratoryKeptOnTheServerIsPrinted();
};

void WindowTests::startUp_data()
{
    QTest::addColumn<bool>("withStub");
    QTest::addColumn<QString>("lab");
    QTest::newRow("stub and laboratory") << true << "LABORATÓRIO CENTRAL";
    // An empty lab means nothing is written to the settings, and the window must then show an
    // empty laboratory name.
    QTest::newRow("no laboratory stored") << true << "";
    QTest::newRow("stub missing closes silently") << false << "X";
}

void WindowTests::startUp()
{
    QFETCH(bool, withStub);
    QFETCH(QString, lab);
    Printer p(withStub);
    if (!lab.isEmpty())
        Settings::write(QStringLiteral("Laboratorio"), lab);
    // The window is built by hand instead of with open(). This keeps the real starter and connects
    // the closed spy before FormCreate, which is where a missing stub is noticed.
    ScriptedDialogs dialogs;
    p.td->maval().refresh();
    p.form = std::make_unique<TForm1>(*p.td);
    p.form->stubPath = p.home.file("mlq.dll");
    QSignalSpy closed(p.form.get(), &TForm1::closed);
    p.form->show();
    p.form->FormCreate();
    // FormCreate creates the reports folder under the program folder when it is missing.
    QVERIFY(QDir(p.home.file("relatorios")).exists());
    QCOMPARE(p.form->reportsFolder(), p.home.file("relatorios"));
    QCOMPARE(p.form->laboratoryName(), lab);
    QVERIFY(p.form->windowTitle().startsWith(QStringLiteral("Zarnel Printer ")));
    if (withStub) {
        // The close request would be handled by the next events.
        QCoreApplication::processEvents();
        QCOMPARE(closed.count(), 0);
        QVERIFY(p.form->isVisible());
    } else {
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!p.form->isVisible());
    }
    // Both outcomes are silent: closing for a missing stub shows no message.
    QVERIFY(dialogs.calls().isEmpty());
}

void WindowTests::gridShowsThePrintersFields()
{
    Printer p;
    addEvaluation(p.td->store(), 5, {{"Tempototal", 65432}, {"Velocidademaxima", 7.5}, {"Data", "2004-01-02"}});
    p.open();
    const TableModel& m = p.form->grid().model();
    // 32 columns: "Prot." is not among them.
    QCOMPARE(m.columnCount(), 32);
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c)
        titles << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles.mid(0, 4), (QStringList{"Avaliação", "Data", "Nome", "Nascimento"}));
    QVERIFY(!titles.contains(QStringLiteral("Prot.")));
    const int tt = titles.indexOf(QStringLiteral("T.ms total"));
    // 65432 ms is 1 minute 5.432 seconds. The date is shown day first, and the speed with a
    // decimal comma and two places.
    QCOMPARE(m.data(m.index(0, tt), Qt::DisplayRole).toString(), QStringLiteral("01:05.432"));
    QCOMPARE(m.data(m.index(0, titles.indexOf(QStringLiteral("M/S Max"))), Qt::DisplayRole).toString(), QStringLiteral("7,50"));
    QCOMPARE(m.data(m.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("02/01/2004"));
}

void WindowTests::reportVisitsSelectionInTableOrder()
{
    Printer p;
    // Each evaluation gets three splits.
    for (int n : {3, 7, 12, 20})
        addEvaluation(p.td->store(), n, {{"AvaliadoNome", QStringLiteral("ATLETA %1").arg(n)}},
                      {{0, 0, 150}, {1, 10, 1500, 6.67}, {2, 10, 1300, 7.69}});
    Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB UM"));
    p.open();
    // Clicked in the order 12, 3, 7, but the package must list them as the table holds them: 3, 7,
    // 12.
    p.select({12, 3, 7});
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/avaliacoes.exe");
    dialogs.answerText(path);
    p.form->Button2Click();
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls()[0].kind, DialogCall::SaveFile);
    QCOMPARE(dialogs.calls()[0].caption, QStringLiteral("Arquivo a ser criado:"));
    QCOMPARE(dialogs.calls()[0].defaultText, QStringLiteral("impresso.exe"));
    QCOMPARE(evaluationNumbersIn(path), (QStringList{"3", "7", "12"}));
    QVERIFY(readPackage(path).lines.contains(QStringLiteral("\x02Laboratório: LAB UM")));
    QCOMPARE(p.started.size(), 1);
    QCOMPARE(p.started[0].path, path);
    // A report package is started maximised; packages opened with the view buttons are not.
    QVERIFY(p.started[0].maximised);
    // The working directory must be back at the program folder after the report is written.
    QCOMPARE(QDir::currentPath(), QDir(p.home.path()).absolutePath());
    // The last one visited stays current.
    QCOMPARE(p.td->maval().fieldByName(QStringLiteral("Avaliacao")).asInteger(), 12);
}

void WindowTests::reportRefusals_data()
{
    QTest::addColumn<bool>("select");
    // "" means cancel the save dialog. texts lists only the message boxes expected, in order.
    QTest::addColumn<QString>("answer");    // "" = cancel the save dialog
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing selected") << false << "" << false
                                      << QStringList{"É necessário selecionar os testes antes..."};
    QTest::newRow("dialog cancelled") << true << "" << false << QStringList{};
    QTest::newRow("replacing refused") << true << "x.exe" << true
                                       << QStringList{"O arquivo \"x.exe\" já existe.\nDeseja substituí-lo?"};
}

void WindowTests::reportRefusals()
{
    QFETCH(bool, select);
    QFETCH(QString, answer);
    QFETCH(bool, fileExists);
    QFETCH(QStringList, texts);
    Printer p;
    addEvaluation(p.td->store(), 1, {});
    p.open();
    if (select)
        p.select({1});
    // An empty answer leaves path empty, which selects the cancel answer below.
    const QString path = answer.isEmpty() ? QString() : p.home.file("relatorios/" + answer);
    if (fileExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    ScriptedDialogs dialogs;
    if (select) {
        if (path.isEmpty())
            dialogs.answerCancel();
        else
            dialogs.answerText(path);
        // No answers the question about replacing an existing file. The "antigo" content must then
        // survive.
        dialogs.answerButton(No);
    }
    // With nothing selected no answers are queued, and the only call must be the warning.
    p.form->Button2Click();
    QStringList messages;
    for (const DialogCall& c : dialogs.calls())
        if (c.kind == DialogCall::Message)
            messages << c.text;
    QCOMPARE(messages, texts);
    QVERIFY(p.started.isEmpty());
    if (fileExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("antigo"));
    }
}

void WindowTests::viewButtonsOpenTheSameDialog()
{
    Printer p;
    p.open();
    ScriptedDialogs dialogs;
    const QString chosen = p.home.file("relatorios/antigo.exe");
    dialogs.answerText(chosen);
    // The first click gets the chosen path and the second is cancelled. Only one start is
    // recorded.
    dialogs.answerCancel();
    p.form->button(QStringLiteral("Button4"))->click();
    p.form->button(QStringLiteral("Button6"))->click();
    QCOMPARE(dialogs.calls().size(), 2);
    for (const DialogCall& c : dialogs.calls()) {
        QCOMPARE(c.kind, DialogCall::OpenFile);
        QCOMPARE(c.caption, QStringLiteral("Relatórios Disponíveis"));
        // Both buttons open in the reports folder.
        QCOMPARE(c.text, p.form->reportsFolder());
    }
    QCOMPARE(p.started.size(), 1);
    QCOMPARE(p.started[0].path, chosen);
    QVERIFY(!p.started[0].maximised);
}

void WindowTests::exportOfEvaluationsAndSplits()
{
    Printer p;
    addEvaluation(p.td->store(), 2,
                  {{"Observacoes", QStringLiteral("linha um\r\nlinha\tdois")}, {"Velocidademaxima", 7.5},
                   {"AvaliadoNome", QStringLiteral("JOÃO")}},
                  {{0, 0, 150}, {1, 10, 1500, 6.67, 24.0, 1.5, 10, 1500, 7.5}, {2, 10, 1300}, {3, 10, 1200}, {4, 10, 1100}});
    addEvaluation(p.td->store(), 9, {}, {{1, 10, 1000}, {2, 10, 900}, {3, 10, 800}});
    p.open();
    p.select({9, 2});
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/dados.sdf");
    {
        // A larger existing file filled with 'X': no 'X' left afterwards shows the file is
        // replaced, not overwritten in place.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'X'));
    }
    dialogs.answerText(path);
    p.form->Button1Click();
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls()[0].caption, QStringLiteral("Arquivo a ser criado:"));
    QVERIFY(p.started.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.contains('X'));
    QVERIFY(bytes.contains("JO\xc3O")); // Windows-1252
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = fromCp1252(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Evaluation 2 gives a heading, a values row, a split heading and 5 splits, 8 lines.
    // Evaluation 9 gives 3 + 3, 6 more, for 14. Evaluation 2 comes first despite the selection
    // order 9, 2.
    QCOMPARE(lines.size(), 14);
    const QStringList heading = lines[0].split(QLatin1Char('\t'));
    // The export has 34 columns, two more than the grid's 32.
    QCOMPARE(heading.size(), 34);
    QCOMPARE(heading.mid(0, 4), (QStringList{"Avaliação", "Data", "Nome", "Nascimento"}));
    QCOMPARE(heading.last(), QStringLiteral("Avaliador"));
    const QStringList values = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(values.size(), 34);
    QCOMPARE(values[0], QStringLiteral("2"));
    QCOMPARE(values[7], QString()); // Apelido empty, still in its place
    QCOMPARE(values[heading.indexOf(QStringLiteral("M/S Max"))], QStringLiteral("7,50"));
    QCOMPARE(values[32], QStringLiteral("linha um*linha_dois"));
    QCOMPARE(lines[2], QStringLiteral("Avaliacao\tSeq\tM\tT\tM/S\tKm/H\tM/S²\tMetrosacm\tMilisegundosacm\tMsacm\tKmhacm\tAceleracaoacm"));
    // Missing split values leave empty cells, so every split row keeps the heading's 12 columns.
    // Values with decimals use a comma and one place, as 6.67 gives "6,7".
    QCOMPARE(lines[3], QStringLiteral("2\t0\t0\t150\t\t\t\t\t\t\t\t"));
    QCOMPARE(lines[4], QStringLiteral("2\t1\t10\t1500\t6,7\t24,0\t1,5\t10\t1500\t7,5\t\t"));
    QVERIFY(lines[8].startsWith(QStringLiteral("Avaliação\t")));
    QVERIFY(lines[9].startsWith(QStringLiteral("9\t")));
}

void WindowTests::exportToAnUnwritableFolder()
{
    Printer p;
    addEvaluation(p.td->store(), 1, {});
    p.open();
    p.select({1});
    ScriptedDialogs dialogs;
    dialogs.answerText(p.home.file("nao-existe/dados.sdf"));
    p.form->Button1Click();
    // The save dialog is the first call and the critical message the second. No exception reaches
    // the test.
    QCOMPARE(dialogs.calls().size(), 2);
    QCOMPARE(dialogs.calls()[1].icon, MsgIcon::Critical);
    QVERIFY2(dialogs.calls()[1].text.startsWith(QStringLiteral("Não foi possível criar o arquivo")),
             qPrintable(dialogs.calls()[1].text));
}

void WindowTests::criteriaNarrowTheGrid()
{
    Printer p;
    addEvaluation(p.td->store(), 1, {{"AvaliadoNome", QStringLiteral("ANA")}});
    addEvaluation(p.td->store(), 2, {{"AvaliadoNome", QStringLiteral("BIA")}});
    addEvaluation(p.td->store(), 3, {{"AvaliadoNome", QStringLiteral("ANABELA")}});
    p.open();
    DBGrid& g = p.form->grid();
    QCOMPARE(g.model().rowCount(), 3);
    QVERIFY(!g.model().data(g.model().index(0, 0), Qt::BackgroundRole).isValid());
    // A click on the "Nome" title: "Inicia com" ANA.
    p.form->criteriaGrid().runDialog = [](TForm7& d) {
        d.criter->setCurrentIndex(1);
        d.valor->setText(QStringLiteral("ana"));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g.columnViewportPosition(2) + 5, g.horizontalHeader()->height() / 2));
    // The stored criterion is the choice's index followed by the value in upper case.
    QCOMPARE(p.td->criteria().entry(QStringLiteral("AvaliadoNome")), QStringLiteral("1ANA"));
    // QTRY_COMPARE retries because the grid reloads after the criterion is stored. ANA and ANABELA
    // remain.
    QTRY_COMPARE(g.model().rowCount(), 2);
    const QColor aqua(0, 255, 255);
    QCOMPARE(g.model().data(g.model().index(0, 2), Qt::BackgroundRole).value<QColor>(), aqua);
    QCOMPARE(g.model().data(g.model().index(0, 0), Qt::BackgroundRole).value<QColor>(), aqua);
    // Columns 2 and 0 are tinted aqua, column 1 is not, and before the criterion no cell had a
    // background.
    QVERIFY(!g.model().data(g.model().index(0, 1), Qt::BackgroundRole).isValid());
}

int runWindowTests(int argc, char** argv)
{
    WindowTests t;
    return QTest::qExec(&t, argc, argv);
}

void WindowTests::listOfTheSelectedEvaluations()
{
    Printer p;
    QString query;
    int previewRows = 0;
    prepareList(p, {QStringLiteral("Avaliação"), QStringLiteral("Nome")}, &query, &previewRows);
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/lista.exe");
    // Ok answers the landscape warning. The path answers the save dialog, which comes second.
    dialogs.answerButton(MsgButton::Ok);
    dialogs.answerText(path);
    p.form->Button5Click();
    // Only the ticked fields are selected, sorted by the chosen "Nome" column. The preview shows
    // the three selected evaluations.
    QCOMPARE(query, QStringLiteral("SELECT Avaliacao,AvaliadoNome from s2 ORDER BY AvaliadoNome"));
    QCOMPARE(previewRows, 3);
    // Label widths 9 and 4, longest name 5: W = 10 + 6 - 1.
    QCOMPARE(dialogs.texts(), (QStringList{"Este relatório deve ser impresso em formato paisagem!",
                                           p.form->reportsFolder(), "15"}));
    QCOMPARE(dialogs.calls()[1].caption, QStringLiteral("Arquivo a ser criado:"));
    const QStringList lines = readPackage(path).lines;
    // The first two package lines carry the geometry: 40 lines per page, 80 characters wide.
    QCOMPARE(lines.mid(0, 2), (QStringList{"040", "080"}));
    QStringList rows;
    // Body lines of two characters or fewer are skipped, so only data rows are gathered.
    for (const QString& l : lines)
        if (l.startsWith(QLatin1Char('\x03')) && l.size() > 2)
            rows << l.mid(1);
    // Each row has the number right-aligned in 9 characters, a blank, then the name padded to 6,
    // for 16 in all. Rows are sorted by name.
    QCOMPARE(rows, (QStringList{"        7 ANA   ", "       12 BRUNO ", "        3 CARLA "}));
    QCOMPARE(p.started.size(), 1);

    // S2 holds the selected rows in table order, empty values still empty.
    QVERIFY(QFileInfo::exists(p.home.file("S2.DB")));
    QSqlQuery q(p.td->s2().store().db());
    QVERIFY(q.exec("SELECT Avaliacao, AvaliadoApelido FROM s2 ORDER BY rowid"));
    QList<int> numbers;
    QVariantList nicknames;
    while (q.next()) {
        numbers << q.value(0).toInt();
        nicknames << q.value(1);
    }
    QCOMPARE(numbers, (QList<int>{3, 7, 12}));
    QCOMPARE(nicknames[0].toString(), QStringLiteral("CACA"));
    // A missing nickname stays NULL in S2 instead of becoming an empty string.
    QVERIFY(nicknames[1].isNull());
    // The query stays open for the next list.
    QVERIFY(p.td->listQuery());
    QCOMPARE(QDir::currentPath(), QDir(p.home.path()).absolutePath());
}

// An observation typed on two lines (and with a TAB) stays on its row, cleaned
// as the export cleans it, and the column is as wide as the cleaned text.
void WindowTests::listOfTextsWithLineBreaks()
{
    Printer p;
    addEvaluation(p.td->store(), 4, {{"AvaliadoNome", QStringLiteral("ANA")},
                                     {"AvaliadoObservacao", QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA\tLINHA\r\n")}});
    p.open();
    p.select({4});
    p.form->runChooser = [](Tsellis& t) {
        tickItem(t.dai(), QStringLiteral("Avaliação"));
        tickItem(t.dai(), QStringLiteral("Observação"));
    };
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/lista.exe");
    dialogs.answerButton(MsgButton::Ok);
    dialogs.answerText(path);
    // Ok answers the landscape warning, then the path answers the save dialog.
    p.form->Button5Click();
    // 9 + 1 + 29: the cleaned text, its last line break included.
    QCOMPARE(dialogs.texts().value(2), QStringLiteral("39"));
    const QStringList lines = readPackage(path).lines;
    QStringList rows;
    for (const QString& l : lines.mid(2)) {
        // Every line after the geometry must begin with a kind byte (0x02, 0x03 or a form feed). A
        // line break in the data that split the row would leave a line without one.
        QVERIFY2(!l.isEmpty() && QStringLiteral("\x02\x03\x0c").contains(l.at(0)), qPrintable("a line without its kind: " + l));
        if (l.startsWith(QLatin1Char('\x03')) && l.size() > 2)
            rows << l.mid(1);
    }
    QCOMPARE(rows, QStringList{"        4 PRIMEIRA LINHA*SEGUNDA_LINHA* "});
}

// The preview's columns are as wide as their fields' display widths, so a
// long name shows whole on one line; the eight lines of instructions show
// without scrolling; the window stands in the middle of the screen.
void WindowTests::chooserShowsWholeNamesAndInstructions()
{
    Printer p;
    const QString name = QStringLiteral("MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS FERREIRA");
    addEvaluation(p.td->store(), 5, {{"AvaliadoNome", name}});
    addEvaluation(p.td->store(), 6, {{"AvaliadoNome", QStringLiteral("ANA")}});
    p.open();
    // The main window is moved to the corner, so a centred chooser cannot simply have inherited
    // its position.
    p.form->move(0, 0);
    p.select({5, 6});
    bool ran = false;
    p.form->runChooser = [&](Tsellis& t) {
        ran = true;
        tickItem(t.dai(), QStringLiteral("Avaliação"));
        tickItem(t.dai(), QStringLiteral("Nome"));
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QTableView* preview = t.preview();
        QVERIFY(preview->model());
        QCOMPARE(preview->model()->rowCount(), 2);
        QVERIFY(!preview->wordWrap());
        const QFontMetrics fm = preview->fontMetrics();
        // Word wrap is off. The name column holds the whole name plus 4 pixels, and the number
        // column stays under a third of it.
        QVERIFY(preview->columnWidth(1) >= fm.horizontalAdvance(name) + 4);
        QVERIFY(preview->columnWidth(0) >= preview->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Avaliação")));
        QVERIFY(preview->columnWidth(0) < preview->columnWidth(1) / 3);

        auto* memo = t.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QCOMPARE(memo->document()->blockCount(), 8);
        QCOMPARE(memo->document()->lastBlock().text(), QStringLiteral("Clique em prosseguir."));
        // QTRY_COMPARE waits for layout. A maximum of 0 means all eight lines fit, and each block
        // must lay out as one line.
        QTRY_COMPARE(memo->verticalScrollBar()->maximum(), 0);
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            QVERIFY2(b.layout() && b.layout()->lineCount() == 1, qPrintable("wraps: " + b.text()));
        QVERIFY(memo->font().pixelSize() >= 9);

        const QRect area = t.screen()->availableGeometry();
        // Within 2 pixels of the centre of the screen's free area, in both directions.
        QVERIFY(qAbs(t.frameGeometry().center().x() - area.center().x()) <= 2);
        QVERIFY(qAbs(t.frameGeometry().center().y() - area.center().y()) <= 2);
        t.hide();
    };
    ScriptedDialogs dialogs;
    dialogs.answerButton(MsgButton::Ok);
    // Ok answers the warning. Cancel answers the save dialog, so nothing is written.
    dialogs.answerCancel();
    p.form->Button5Click();
    QVERIFY(ran);
}

void WindowTests::listRefusals_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("written");
    // With no field ticked, only the landscape warning appears and no file is written.
    QTest::newRow("no column chosen") << QStringList{}
                                      << QStringList{"Este relatório deve ser impresso em formato paisagem!"} << false;
    QStringList wide;
    // Ticks every distinct display label of S2's fields, so the list is too wide. "relatorios" and
    // "*" stand for the reports folder and the width, which are resolved in the test.
    for (const FieldDef& d : printfields::s2().fields)
        wide << d.displayLabel();
    wide.removeDuplicates();
    QTest::newRow("wider than 300") << wide
                                    << QStringList{"Este relatório deve ser impresso em formato paisagem!",
                                                   "relatorios", "*",
                                                   "A largura da lista excede ao máximo permitido.\r\n"
                                                   "Selecione menos campos e tente novamente."}
                                    << false;
}

void WindowTests::listRefusals()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, texts);
    QFETCH(bool, written);
    Printer p;
    prepareList(p, columns);
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/lista.exe");
    dialogs.answerButton(MsgButton::Ok);
    dialogs.answerText(path);
    p.form->Button5Click();
    QStringList shown = dialogs.texts();
    QCOMPARE(shown.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i] == QLatin1String("relatorios"))
            QCOMPARE(shown[i], p.form->reportsFolder());
        else if (texts[i] != QLatin1String("*"))
            QCOMPARE(shown[i], texts[i]);
    // "*" accepts any text in place, but the width shown third must exceed 300.
    if (texts.contains(QStringLiteral("*")))
        QVERIFY(shown[2].toInt() > 300);
    QCOMPARE(QFileInfo::exists(path), written);
    QVERIFY(p.started.isEmpty());
}

void WindowTests::listExport()
{
    Printer p;
    prepareList(p, {QStringLiteral("Nome"), QStringLiteral("T.ms total")});
    ScriptedDialogs dialogs;
    // Typed without an extension; the file is written as lista.sdf. No landscape warning comes
    // before the save dialog.
    dialogs.answerText(p.home.file("relatorios/lista"));
    p.form->Button7Click();
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls()[0].caption, QStringLiteral("Arquivo a ser criado:"));
    QFile f(p.home.file("relatorios/lista.sdf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Tab-separated with CRLF endings and sorted by name. A zero total time shows as 00:00.000,
    // formatted as in the grid.
    QCOMPARE(bytes, QByteArray("Nome\tT.ms total\r\nANA\t00:00.000\r\nBRUNO\t01:05.432\r\nCARLA\t00:00.000\r\n"));

    // A folder that cannot be written: the error, nothing else.
    dialogs.clear();
    dialogs.answerText(p.home.file("nao-existe/lista.sdf"));
    p.form->Button7Click();
    QCOMPARE(dialogs.calls().size(), 2);
    QCOMPARE(dialogs.calls()[1].icon, MsgIcon::Critical);
    QVERIFY2(dialogs.calls()[1].text.startsWith(QStringLiteral("Não foi possível criar o arquivo")),
             qPrintable(dialogs.calls()[1].text));
}

void WindowTests::laboratoryKeptOnTheServerIsPrinted()
{
    // Skipped unless the tests run against a server.
    if (!serverRun())
        QSKIP("the laboratory's name is the server's on a lab's server only");
    Printer p;
    addEvaluation(p.td->store(), 3, {{"AvaliadoNome", QStringLiteral("ATLETA")}}, {{0, 0, 150}, {1, 10, 1500, 6.67}});
    // A capture station keeps the name...
    writeLabName(p.td->store(), QStringLiteral("LABORATÓRIO CENTRAL"));
    // ...and the office PC, whose own settings name none, prints it.
    QTemporaryDir office;
    // Points user settings at an empty temporary folder, so the name can come only from the store.
    // The last line points them back at the home's settings folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, office.path());
    QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), QString());
    p.open();
    QCOMPARE(p.form->laboratoryName(), QStringLiteral("LABORATÓRIO CENTRAL"));
    p.select({3});
    ScriptedDialogs dialogs;
    const QString path = p.home.file("relatorios/avaliacoes.exe");
    dialogs.answerText(path);
    p.form->Button2Click();
    QVERIFY(readPackage(path).lines.contains(QStringLiteral("\x02Laboratório: LABORATÓRIO CENTRAL")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, p.home.file("settings"));
}

#include "tst_window.moc"
