// The catalogue windows: their grids, buttons and keys.
#include "CatalogueFixture.h"
#include "ModalDriver.h"
#include "catalogues/AthleteWindow.h"
#include "catalogues/GroupWindow.h"
#include "catalogues/ProtocolWindow.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Collects each column's horizontal header text from the grid's model, left to right.
QStringList titles(const DBGrid* g)
{
    QStringList out;
    for (int c = 0; c < g->model().columnCount(); ++c)
        out << g->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Checks each window's title, fixed size and grid headers against the table it is given. Only
    // the athlete window's toolbar captions are checked, in findChildren order, with & marking the
    // mnemonic letter.
    void windowsShowTheirTables()
    {
        CatalogueFixture fx;
        Tform4 athletes(fx.db->avaliados(), fx.search);
        QCOMPARE(athletes.windowTitle(), QString("Cadastro de Avaliados"));
        QCOMPARE(athletes.size(), QSize(659, 271));
        QCOMPARE(titles(athletes.grid()), QStringList({"Avaliado", "Nome", "Apelido", "Nascimento", "Idade",
                                                       "Modalidade", "Posição", "Observação"}));
        QCOMPARE(athletes.font().family(), QString("Liberation Mono"));
        QCOMPARE(athletes.font().pixelSize(), 11);
        QStringList captions;
        for (QToolButton* b : athletes.findChildren<QToolButton*>())
            captions << b->text();
        QCOMPARE(captions, QStringList({"&Inserir", "&Editar", "&Excluir", "&Localizar", "Localizar &Proximo", "&Fechar"}));

        Tform3 groups(fx.db->grupos(), fx.search);
        QCOMPARE(groups.windowTitle(), QString("Cadastro de Grupos"));
        QCOMPARE(groups.size(), QSize(605, 271));
        QCOMPARE(titles(groups.grid()), QStringList({"Grupo", "Grupo", "Temporada"}));

        TForm2 protocols(fx.db->protocolos());
        QCOMPARE(protocols.windowTitle(), QString("Cadastro de Protocolos"));
        QCOMPARE(protocols.size(), QSize(569, 272));
        QCOMPARE(titles(protocols.grid()), QStringList({"Protocolo", "Descrição"}));
        QCOMPARE(protocols.grid()->height(), 200);
        // The protocol memo is read-only, which protocolWindowOnlyShows exercises by typing into
        // it.
        QVERIFY(protocols.memo()->isReadOnly());
    }

    // With BRUNO current and ANA as the last word, F3 and Shift+F3 ask for a word and find ANA
    // from the top. Ctrl+F3, with or without Shift, skips the box and finds the next ANA after
    // BRUNO, which is MARIANA.
    void gridKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialog");   // caption of the record dialog opened, if any
        QTest::addColumn<bool>("asksWord");    // FindWord's input box
        QTest::addColumn<QString>("current");  // athlete current afterwards
        // Numbering the new row moved to the last row; cancelling stays there.
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << "Novo Avaliado" << false << "MARIANA";
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "Alterar Avaliado" << false << "BRUNO";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Alterar Avaliado" << false << "BRUNO";
        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << "" << true << "ANA";
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << "" << true << "ANA";
        QTest::newRow("Ctrl+F3") << int(Qt::Key_F3) << int(Qt::ControlModifier) << "" << false << "MARIANA";
        QTest::newRow("Ctrl+Shift+F3") << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::ShiftModifier) << "" << false
                                       << "MARIANA";
    }
    // Row 2 (BRUNO) is current before each key. Afterwards the row count stays 3 and the table is
    // back in Browse whichever key was pressed, so no dialog left an insert or edit pending.
    void gridKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, dialog);
        QFETCH(bool, asksWord);
        QFETCH(QString, current);
        CatalogueFixture fx;
        for (const char* n : {"ANA", "BRUNO", "MARIANA"})
            fx.addAthlete(n);
        fx.search.lastWord = "ANA";
        Table& t = fx.db->avaliados();
        QVERIFY(t.findKey(2));
        Tform4 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Only the rows that open the input box use this answer; the others must make no dialog
        // call at all.
        fx.dialogs.answerText("ana");
        ModalRecorder modal;
        QTest::keyClick(w.grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle();
        // The Insert and Enter rows expect exactly one modal caption. The F3 rows expect none,
        // because their input box goes through the fixture's dialogs instead.
        QCOMPARE(modal.captions, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        QCOMPARE(fx.dialogs.calls().size(), asksWord ? 1 : 0);
        QCOMPARE(t.fieldByName("Nome").asString(), current);
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.state(), DataState::Browse);
    }

    // Return on an empty grid opens nothing, but the Editar button still does. It offers a new row
    // numbered 1, and confirming inserts it with the name upper-cased to PRIMEIRO.
    void enterOnEmptyTableDoesNothing()
    {
        CatalogueFixture fx;
        Tform4 w(fx.db->avaliados(), fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        {
            ModalRecorder modal;
            QTest::keyClick(w.grid(), Qt::Key_Return);
            settle();
            QVERIFY(modal.captions.isEmpty());
        }
        QCOMPARE(fx.db->avaliados().state(), DataState::Browse);
        // The button opens "Alterar Avaliado" on a new row; confirming inserts it.
        onModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Alterar Avaliado"));
            QCOMPARE(d->findChild<QLineEdit*>("feAvaliado")->text(), QString("1"));
            auto* nome = d->findChild<QLineEdit*>("feNome");
            QTest::keyClicks(nome, "primeiro");
            QTest::keyClick(nome, Qt::Key_Tab);
            auto* sexo = d->findChild<QLineEdit*>("feSexo");
            sexo->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(sexo, "m");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>("btEditar"), Qt::LeftButton);
        QCOMPARE(fx.athleteName(1), QString("PRIMEIRO"));
        QCOMPARE(w.grid()->model().rowCount(), 1);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // No keeps all three athletes; Yes leaves two.
        QTest::newRow("No") << int(No) << 3;
        QTest::newRow("Yes") << int(Yes) << 2;
    }
    // Delete on BRUNO asks once, with a Yes/No question titled Atenção, and only Yes removes the
    // row. Evaluation 9 refers to athlete 2 and must keep the name BRUNO either way.
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        CatalogueFixture fx;
        for (const char* n : {"ANA", "BRUNO", "CARLOS"})
            fx.addAthlete(n);
        fx.addAthleteEvaluation(9, 2, QDate(2024, 1, 1), 70, 0);
        Table& t = fx.db->avaliados();
        QVERIFY(t.findKey(2));
        Tform4 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fx.dialogs.answerButton(MsgButton(answer));
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(fx.dialogs.calls().size(), 1);
        const DialogCall& c = fx.dialogs.calls().first();
        QCOMPARE(c.text, QString("Confirma a exclusão?"));
        QCOMPARE(c.caption, QString("Atenção"));
        QCOMPARE(c.icon, MsgIcon::Question);
        QCOMPARE(c.buttons, int(Yes | No));
        QCOMPARE(t.recordCount(), left);
        QCOMPARE(fx.athleteName(2), left == 3 ? QString("BRUNO") : QString("<none>"));
        // The evaluation keeps its copy of the athlete.
        QVERIFY(fx.db->maval().findKey(9));
        QCOMPARE(fx.db->maval().fieldByName("AvaliadoNome").asString(), QString("BRUNO"));
    }

    // Two Down keys from the first of two rows leave the cursor past the end. There, neither the
    // Delete key nor the Excluir button asks anything or removes a row.
    void deletePastTheEndDoesNothing()
    {
        CatalogueFixture fx;
        for (const char* n : {"ANA", "BRUNO"})
            fx.addAthlete(n);
        Table& t = fx.db->avaliados();
        t.first();
        Tform4 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.grid(), Qt::Key_Down);
        QTest::keyClick(w.grid(), Qt::Key_Down); // below the last row
        QVERIFY(t.eof());
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QTest::mouseClick(w.findChild<QToolButton*>("btExcluir"), Qt::LeftButton);
        QVERIFY(fx.dialogs.calls().isEmpty());
        QCOMPARE(t.recordCount(), 2);
        // Back on a row, Delete asks again.
        QTest::keyClick(w.grid(), Qt::Key_Up);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        // Exactly one text, because the two past-the-end attempts added none.
        QCOMPARE(fx.dialogs.texts(), QStringList{"Confirma a exclusão?"});
    }

    // On an empty group table, Delete must not even ask for confirmation.
    void deleteOnEmptyTableDoesNothing()
    {
        CatalogueFixture fx;
        Tform3 w(fx.db->grupos(), fx.search);
        w.show();
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    // With two groups present, the insert dialog numbers the new group 3. Escape in it cancels and
    // the count stays 2, yet Delete afterwards must still ask on the current row.
    void deleteAfterCancelledInsertAsks()
    {
        CatalogueFixture fx;
        fx.addGroup("A");
        fx.addGroup("B");
        Table& t = fx.db->grupos();
        t.first();
        Tform3 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        onModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Novo Grupo"));
            QCOMPARE(d->findChild<QLineEdit*>("feGrupo")->text(), QString("3"));
            QTest::keyClick(d->findChild<QLineEdit*>("feTemporada"), Qt::Key_Escape);
        });
        QTest::mouseClick(w.findChild<QToolButton*>("btInserir"), Qt::LeftButton);
        QCOMPARE(t.recordCount(), 2);
        fx.dialogs.answerButton(No);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(fx.dialogs.texts(), QStringList{"Confirma a exclusão?"});
    }

    // Insert adds group 2 with the season typed as sub-20 and stored upper-cased, leaving the grid
    // on its second row (index 1). Return then edits that group's observation.
    void groupWindowInsertsAndEdits()
    {
        CatalogueFixture fx;
        fx.addGroup("A", "2023");
        Table& t = fx.db->grupos();
        Tform3 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        onModal([](QDialog* d) {
            auto* e = d->findChild<QLineEdit*>("feTemporada");
            QTest::keyClicks(e, "sub-20");
            QTest::keyClick(e, Qt::Key_Tab);
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QTest::keyClick(w.grid(), Qt::Key_Insert);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.fieldByName("Grupo").asInteger(), 2);
        QCOMPARE(w.grid()->currentIndex().row(), 1);
        onModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Alterar Grupo"));
            auto* e = d->findChild<QLineEdit*>("feObservacao");
            e->setFocus();
            QTest::keyClicks(e, "2025");
            QTest::keyClick(e, Qt::Key_Tab);
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QTest::keyClick(w.grid(), Qt::Key_Return);
        // A second set of tables opened on the same home directory reads group 2 back, so both
        // changes must have reached the store and not just the window's table.
        EvaluationTables other(fx.home.path());
        QVERIFY(other.grupos().findKey(2));
        QCOMPARE(other.grupos().fieldByName("Temporada").asString(), QString("SUB-20"));
        QCOMPARE(other.grupos().fieldByName("Observacao").asString(), QString("2025"));
    }

    // The Fechar button must leave the window hidden.
    void closeButtonClosesTheWindow()
    {
        CatalogueFixture fx;
        Tform4 w(fx.db->avaliados(), fx.search);
        w.show();
        QTest::mouseClick(w.findChild<QToolButton*>("btFechar"), Qt::LeftButton);
        settle();
        QVERIFY(!w.isVisible());
    }

    // The protocol window shows the current row's description in the memo and ignores the keys
    // that edit or search elsewhere. The test expects no dialog, no input box, two rows and Browse
    // state.
    void protocolWindowOnlyShows()
    {
        CatalogueFixture fx;
        fx.addProtocol(1, "SPRINT 30M", "Três saídas");
        fx.addProtocol(2, "RAST", "Seis corridas de 35 m");
        Table& p = fx.db->protocolos();
        p.first();
        TForm2 w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.memo()->toPlainText(), QString("Três saídas"));
        ModalRecorder modal;
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F3})
            QTest::keyClick(w.grid(), k);
        settle();
        QVERIFY(modal.captions.isEmpty());
        QVERIFY(fx.dialogs.calls().isEmpty());
        QCOMPARE(p.recordCount(), 2);
        QCOMPARE(p.state(), DataState::Browse);
        // Down moves to the second protocol and the memo follows it; typing x into the read-only
        // memo leaves its text unchanged.
        QTest::keyClick(w.grid(), Qt::Key_Down);
        QCOMPARE(w.memo()->toPlainText(), QString("Seis corridas de 35 m"));
        QTest::keyClicks(w.memo(), "x");
        QCOMPARE(w.memo()->toPlainText(), QString("Seis corridas de 35 m"));
    }
};

// Returns a new test object, which the caller owns.
QObject* makeWindowsTest() { return new WindowsTest; }
#include "tst_windows.moc"
