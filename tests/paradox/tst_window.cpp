// plix's window for another installation's tables: the folder chosen
// through the dialogs seam runs a dry run, the import asks about numbers
// already stored, "Cancelar" half-way and a close while running keep the
// store as it was, a damaged folder is refused with its file's name.
#include "LabTables.h"
#include "TableImportWindow.h"
#include "TestStore.h"
#include "common/ScriptedDialogs.h"
#include "data/Store.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// True when no import runs and a report exists. The report stays from an earlier run, so a wait
// after a second run must add its own condition.
bool ended(const TableImportWindow& w) { return !w.running() && w.lastReport().has_value(); }

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void folderChosenShowsDryRun();
    void clashQuestion_data();
    void clashQuestion();
    void cancelHalfWay_data();
    void cancelHalfWay();
    void damagedFolderRefused();
};

void WindowTest::folderChosenShowsDryRun()
{
    TestStore s;
    QTemporaryDir folder;
    LabTables::smallLab().write(folder.path());
    const QString before = storeSnapshot(s.db->store());
    ScriptedDialogs d;
    d.answerText(folder.path());
    TableImportWindow w(s.home.path());
    w.show();
    // Simular stays disabled until a folder is given.
    QVERIFY(!w.Simular->isEnabled());
    // Procurar asks the scripted dialogs for a folder, answered by answerText above. Choosing it
    // starts the dry run with no further click.
    QTest::mouseClick(w.Procurar, Qt::LeftButton);
    QCOMPARE(d.calls().first().kind, DialogCall::ChooseFolder);
    QCOMPARE(d.calls().first().caption, QStringLiteral("Selecione a pasta das tabelas da outra instalação"));
    QTRY_VERIFY(ended(w));
    QCOMPARE(w.lastReport()->outcome, ImportReport::Outcome::Simulated);
    QCOMPARE(w.Situacao->text(), QStringLiteral("Simulação: nada foi gravado."));
    QVERIFY(w.Relatorio->toPlainText().contains(QStringLiteral("maval       maval.DB          1252         5           5")));
    QVERIFY(w.Relatorio->toPlainText().contains(QStringLiteral("Avaliação 105: Velocidademaxima gravado 8,5")));
    // Progress reaches 100 even though the dry run wrote nothing.
    QCOMPARE(w.Progresso->value(), 100);
    QVERIFY(!w.imported());
    QCOMPARE(storeSnapshot(s.db->store()), before);
    // The dry run asks no question, so the folder dialog is the only call.
    QCOMPARE(d.calls().size(), 1);

    QTest::mouseClick(w.Importar, Qt::LeftButton);
    // ended(w) is already true from the dry run's report, so the wait also requires the Imported
    // outcome.
    QTRY_VERIFY(ended(w) && w.lastReport()->outcome == ImportReport::Outcome::Imported);
    QVERIFY(w.imported());
    // The message counts the small lab: 5 evaluations, 19 splits, 3 athletes, 2 groups and 6
    // protocols.
    QCOMPARE(d.texts().last(), QStringLiteral("Importação concluída: 5 avaliação(ões) com 19 parcial(is), 3 avaliado(s), "
                                              "2 grupo(s) e 6 protocolo(s)."));
    QCOMPARE(storeRows(s.db->store(), QStringLiteral("saval")).size(), 19);
}

void WindowTest::clashQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("evaluations");
    // Yes keeps 103 and 104 and imports 101, 102 and 105, five in all. No imports nothing and
    // leaves the two.
    QTest::newRow("import the others") << int(Yes) << 5;
    QTest::newRow("import nothing") << int(No) << 2;
}

void WindowTest::clashQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, evaluations);
    TestStore s;
    s.addEvaluation(103, 1, 0, {{10, 2000}});
    QTemporaryDir folder;
    LabTables::smallLab().write(folder.path());
    ScriptedDialogs d;
    TableImportWindow w(s.home.path());
    w.show();
    w.Pasta->setText(folder.path());
    QTest::mouseClick(w.Simular, Qt::LeftButton);
    QTRY_VERIFY(ended(w));
    // The dry run sees only 103, the one evaluation stored so far.
    QCOMPARE(w.lastReport()->clashCount(), 1);
    // Another program records evaluation 104 while the window is open: the
    // import finds it too, under its own lock.
    s.addEvaluation(104, 1, 0, {{10, 2100}});
    d.answerButton(MsgButton(answer));
    QTest::mouseClick(w.Importar, Qt::LeftButton);
    // The dry run's report already satisfies ended(w). Waiting for a dialog call as well makes
    // sure the import itself reached the question.
    QTRY_VERIFY(ended(w) && d.calls().size() >= 1);
    QCOMPARE(d.calls().first().caption, QStringLiteral("Atenção"));
    QCOMPARE(d.calls().first().text, QStringLiteral("2 linha(s) têm um número que o banco de dados já tem (maval: 103, 104).\n"
                                                    "Importar as demais linhas e manter as que o banco já tem?\n"
                                                    "(Não: nada é importado.)"));
    // After the scripted answer, the import runs to its end.
    QTRY_VERIFY(ended(w));
    QCOMPARE(w.lastReport()->outcome,
             answer == Yes ? ImportReport::Outcome::Imported : ImportReport::Outcome::Stopped);
    QCOMPARE(w.imported(), answer == Yes);
    QCOMPARE(storeRows(s.db->store(), QStringLiteral("maval")).size(), evaluations);
}

// "Cancelar", or the close box answered "Sim", while the splits are being
// written: nothing is kept and the window says so.
void WindowTest::cancelHalfWay_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("close box") << true;
}

void WindowTest::cancelHalfWay()
{
    QFETCH(bool, byClosing);
    LabTables lab = LabTables::smallLab();
    lab.rows[QStringLiteral("maval")].clear();
    lab.rows[QStringLiteral("saval")].clear();
    for (int e = 1; e <= 1500; ++e)
        lab.addEvaluation(1000 + e, 1 + e % 3, 1 + e % 2, 2, 3, 0, {{10, 1900 + e % 40}, {10, 1100}, {10, 1000}});
    QTemporaryDir folder;
    lab.write(folder.path());
    TestStore s;
    const QString before = storeSnapshot(s.db->store());
    ScriptedDialogs d;
    // The Yes answers the close box's question, which the closing row checks below.
    d.answerButton(Yes);

    TableImportWindow w(s.home.path());
    std::atomic<bool> held{false};
    QSemaphore release;
    // The rows the folder holds: the small lab's 6 protocols, 2 groups and 3 athletes, then 1500
    // evaluations and 3 × 1500 = 4500 splits. The hook acts only once progress passes this count.
    const qint64 read = 6 + 2 + 3 + 1500 + 4500;
    // The worker waits, once it is writing, until the test has cancelled.
    w.setWorkerHook([&](qint64 done, qint64 total) {
        // exchange lets the worker block only on the first call past the count. Later calls, after
        // the release, pass straight through.
        if (total > read && done > read && !held.exchange(true))
            release.acquire();
    });
    w.show();
    w.Pasta->setText(folder.path());
    QTest::mouseClick(w.Importar, Qt::LeftButton);
    QTRY_VERIFY(held);
    // While the worker is held, Cancelar is enabled and Fechar is not.
    QVERIFY(w.Cancelar->isEnabled());
    QVERIFY(!w.Fechar->isEnabled());
    if (byClosing) {
        w.close();
        QCOMPARE(d.texts(), QStringList{QStringLiteral("A importação está em andamento. Cancelá-la? Nada será gravado.")});
        // After Yes, the window stays open until the worker has stopped.
        QVERIFY(w.isVisible());
    } else {
        QTest::mouseClick(w.Cancelar, Qt::LeftButton);
    }
    // The message changes at once, while the worker is still held.
    QCOMPARE(w.Situacao->text(), QStringLiteral("Cancelando; nada será gravado..."));
    // Lets the held worker go on, so it can see the cancel and end the import.
    release.release();
    QTRY_VERIFY(ended(w));
    QCOMPARE(w.lastReport()->outcome, ImportReport::Outcome::Cancelled);
    QCOMPARE(w.Situacao->text(), QStringLiteral("Importação cancelada; nada foi gravado."));
    // Once the worker ends, the window closes in the close-box row and stays open in the Cancelar
    // row.
    QCOMPARE(w.isVisible(), !byClosing);
    QVERIFY(!w.imported());
    QCOMPARE(storeSnapshot(s.db->store()), before);
}

void WindowTest::damagedFolderRefused()
{
    TestStore s;
    QTemporaryDir folder;
    LabTables::smallLab().write(folder.path());
    QFile f(QDir(folder.path()).filePath(QStringLiteral("avaliados.db")));
    // Cutting 1000 bytes from avaliados.db makes it incomplete. The refusal must name that file in
    // a critical box.
    QVERIFY(f.resize(f.size() - 1000));
    ScriptedDialogs d;
    TableImportWindow w(s.home.path());
    w.show();
    w.Pasta->setText(folder.path());
    QTest::mouseClick(w.Simular, Qt::LeftButton);
    QTRY_VERIFY(ended(w));
    QCOMPARE(w.lastReport()->outcome, ImportReport::Outcome::Refused);
    QCOMPARE(d.calls().size(), 1);
    QCOMPARE(d.calls().first().icon, MsgIcon::Critical);
    QCOMPARE(d.texts().first(), QStringLiteral("O arquivo \"avaliados.db\" está danificado: o arquivo está incompleto "
                                               "(cortado); nada foi importado."));
    QCOMPARE(w.Situacao->text(), QStringLiteral("Importação recusada; nada foi gravado."));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startWatchdog(300000);
    WindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window.moc"
