// A test recorded while a catalogue's question or record dialog is open: the
// idle poll runs inside the modal window's own event loop, and the recording
// must neither move the catalogue's table nor post or cancel its edit.
#include "PlixFixture.h"
#include "data/EvaluationTables.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Runs the event loop (a nested one when called inside a modal window) until
// cond holds; false after ms.
bool waitUntil(const std::function<bool()>& cond, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void addAthlete(Table& t, int n, const QString& name)
{
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(name);
    t.fieldByName("Sexo").setValue("M");
    t.fieldByName("Nascimento").setValue(QDate(2000, 1, 1));
    t.post();
}

void sendTestOf(PlixFixture& fx, int number, int athlete)
{
    TestHeader h;
    h.testNumber = number;
    h.protocol = 3;
    h.day = 15;
    h.month = 3;
    h.year = 24;
    h.group = 1;
    h.intervalsPerRun = 2;
    h.athlete = athlete;
    fx.send(encodeControlMessage(1));
    fx.send(encodeDataMessage(h, splits(150, {{10, 1800}, {20, 3300}})));
    fx.send(encodeControlMessage(2));
}

bool stored(PlixFixture& fx, int evaluation)
{
    return fx.w->tables().maval().lookup(evaluation).has_value() && !fx.w->captureState().Busy;
}

// Runs f inside the next modal window's event loop, once it is active.
void insideNextModal(std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto seen = std::make_shared<QPointer<QWidget>>(QApplication::activeModalWidget());
    QObject::connect(timer, &QTimer::timeout, [timer, f, seen] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == *seen || !m->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        f(m);
    });
    timer->start();
}

QStringList englishTexts(const ScriptedDialogs& d)
{
    QStringList out;
    for (const DialogCall& c : d.calls())
        if (c.text.contains("Dataset") || c.text.contains("locked") || c.text.contains("Unable"))
            out << c.text;
    return out;
}

} // namespace

class BehindModalTest : public QObject {
    Q_OBJECT
private slots:
    // Athlete 10 selected, Delete pressed; while "Confirma a exclusão?" is a
    // real modal box a test of athlete 8 is recorded; Sim deletes athlete 10.
    void deleteQuestionActsOnTheRowItWasAskedAbout()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        Table& athletes = fx.w->tables().avaliados();
        for (int n : {7, 8, 10})
            addAthlete(athletes, n, QStringLiteral("ATLETA %1").arg(n));
        fx.startCapture();
        bool asked = false;
        fx.dialogs.fallback = [&](const DialogCall& c) -> QVariant {
            if (c.text != QStringLiteral("Confirma a exclusão?"))
                return QVariant();
            asked = true;
            QMessageBox box(QMessageBox::Question, c.caption, c.text, QMessageBox::Yes | QMessageBox::No);
            QTimer::singleShot(0, &box, [&] {
                sendTestOf(fx, 31, 8);
                if (waitUntil([&] { return stored(fx, 31); }))
                    box.done(QMessageBox::Yes);
                else
                    box.done(QMessageBox::No);
            });
            return box.exec() == QMessageBox::Yes ? QVariant(int(Yes)) : QVariant(int(No));
        };
        QString problem;
        insideNextModal([&](QWidget* catalogue) {
            if (!athletes.findKey(10))
                problem = "athlete 10 not found";
            QTest::keyClick(catalogue->findChild<QWidget*>("DBGrid1"), Qt::Key_Delete);
            catalogue->close();
        });
        fx.w->Usuarios1Click();
        QVERIFY(problem.isEmpty());
        QVERIFY(asked);
        QVERIFY(fx.drain());
        EvaluationTables check(fx.home.path());
        QVERIFY(!check.avaliados().lookup(10));
        QVERIFY(check.avaliados().lookup(8));
        const auto evaluation = check.maval().lookup(31);
        QVERIFY(evaluation);
        QCOMPARE(evaluation->asString("AvaliadoNome"), QString("ATLETA 8"));
        QVERIFY2(englishTexts(fx.dialogs).isEmpty(), qPrintable(englishTexts(fx.dialogs).join('|')));
    }

    // "Alterar Avaliado" on athlete 7, the name retyped and the field left; a
    // test of athlete 7 arrives and is recorded inside the dialog's loop; Esc
    // then leaves the stored name as it was.
    void recordDialogEditSurvivesATestArriving()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        Table& athletes = fx.w->tables().avaliados();
        for (int n : {7, 8})
            addAthlete(athletes, n, QStringLiteral("ATLETA %1").arg(n));
        fx.startCapture();
        QString problem;
        DataState stateAfterTest = DataState::Inactive;
        QString bufferAfterTest;
        insideNextModal([&](QWidget* catalogue) {
            if (!athletes.findKey(7))
                problem = "athlete 7 not found";
            insideNextModal([&](QWidget* dialog) {
                auto* nome = dialog->findChild<QLineEdit*>("feNome");
                if (!nome) {
                    problem = "no name edit";
                    dialog->close();
                    return;
                }
                // Focus moves, and a field is left, only in the active
                // window; on a loaded machine activation comes late.
                dialog->activateWindow();
                if (!waitUntil([&] { return dialog->isActiveWindow(); })) {
                    problem = "the dialog never became active";
                    dialog->close();
                    return;
                }
                nome->setFocus(Qt::TabFocusReason);
                nome->selectAll();
                QTest::keyClick(nome, Qt::Key_Backspace);
                QTest::keyClicks(nome, "MEIO DIGITADO");
                QTest::keyClick(nome, Qt::Key_Tab);
                if (!waitUntil([&] { return !nome->hasFocus(); }))
                    problem = "Tab did not leave the name";
                sendTestOf(fx, 32, 7);
                if (!waitUntil([&] { return stored(fx, 32); }))
                    problem = "the test was not recorded inside the dialog";
                stateAfterTest = athletes.state();
                bufferAfterTest = athletes.fieldByName("Nome").asString();
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key_Escape);
                if (!waitUntil([&] { return !dialog->isVisible(); }, 5000)) {
                    problem = "Esc did not close the dialog";
                    dialog->close();
                }
            });
            QTest::keyClick(catalogue->findChild<QWidget*>("DBGrid1"), Qt::Key_Return);
            catalogue->close();
        });
        fx.w->Usuarios1Click();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(stateAfterTest, DataState::Edit);
        QCOMPARE(bufferAfterTest, QString("MEIO DIGITADO"));
        QVERIFY(fx.drain());
        EvaluationTables check(fx.home.path());
        QCOMPARE(check.avaliados().lookup(7)->asString("Nome"), QString("ATLETA 7"));
        // The evaluation copies the stored athlete, not the half-typed name.
        QCOMPARE(check.maval().lookup(32)->asString("AvaliadoNome"), QString("ATLETA 7"));
        QVERIFY2(englishTexts(fx.dialogs).isEmpty(), qPrintable(englishTexts(fx.dialogs).join('|')));
    }
};

int runBehindModalTests(int argc, char** argv)
{
    BehindModalTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_behindmodal.moc"
