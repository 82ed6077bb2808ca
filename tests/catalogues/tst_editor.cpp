// The evaluation editor: bound to the current evaluation in edit mode,
// confirmed by a post, discarded every other way; the pickers copy catalogue
// data into the evaluation.
#include "CatalogueFixture.h"
#include "ModalDriver.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/Picker.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/TableRules.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Two athletes, two groups and two evaluations of athlete 1: 7 with a 150 ms reaction row and 8
// without one. The cursor is left on 7, dated 28/02/2010, for an athlete born 29/02/2000.
struct EditorFixture : CatalogueFixture {
    EditorFixture()
    {
        addAthlete("ANA", QDate(2000, 2, 29), "F", "ANINHA", "CANHOTA");
        addAthlete("BRUNO", QDate(1990, 5, 10), "M", "BRU", "GOLEIRO RESERVA");
        addGroup("SUB-17", "2010");
        addGroup("ADULTO", "2011");
        addAthleteEvaluation(7, 1, QDate(2010, 2, 28), 60, 150);
        addAthleteEvaluation(8, 1, QDate(2010, 3, 1), 61, 0);
        db->maval().findKey(7);
    }
    Table& maval() { return db->maval(); }
    // The stored row, read through a second connection.
    QString stored(int evaluation, const char* field) const
    {
        EvaluationTables other(home.path());
        if (!other.maval().findKey(evaluation))
            return QStringLiteral("<none>");
        return other.maval().fieldByName(QString::fromLatin1(field)).asString();
    }
};

void typeInto(QDialog* d, const char* field, const QString& text, bool leave = true)
{
    auto* e = d->findChild<DBEdit*>(QString::fromLatin1(field));
    QVERIFY2(e, field);
    e->setFocus();
    // The selection makes the typed text replace the old value; leave tabs out, which writes the
    // value to the field, while false leaves it still being typed.
    e->selectAll();
    QTest::keyClicks(e, text);
    if (leave)
        QTest::keyClick(e, Qt::Key_Tab);
}

} // namespace

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheEvaluation()
    {
        EditorFixture fx;
        fx.maval().edit();
        TForm8 editor(*fx.db, fx.search);
        QCOMPARE(editor.windowTitle(), QString("Editar Avaliação"));
        QCOMPARE(editor.size(), QSize(612, 547));
        QCOMPARE(editor.pos(), editor.screen()->geometry().topLeft());
        QCOMPARE(editor.font().pixelSize(), 13);
        QCOMPARE(editor.findChild<DBEdit*>("AvaliadoNome")->text(), QString("ANA"));
        // 60 shown through the "##0.00" format with a comma decimal.
        QCOMPARE(editor.findChild<DBEdit*>("Avaliadopesokg")->text(), QString("60,00")); // "##0.00"
        for (const char* disabled : {"Avaliacao", "ProtocoloD", "Tipo", "Avaliador"})
            QVERIFY2(!editor.findChild<DBEdit*>(disabled)->isEnabled(), disabled);
        for (const char* enabled : {"AvaliadoN", "Data", "ProtocoloN", "AvaliadoNome", "AvaliadoApelido",
                                    "Avaliadopesokg", "GrupoTemporada", "GrupoObservacao"})
            QVERIFY2(editor.findChild<DBEdit*>(enabled)->isEnabled(), enabled);
        QVERIFY(editor.findChild<DBEdit*>("AvaliadoNome")->upperCase());
        QVERIFY(!editor.findChild<QGroupBox*>("Resultados")->isEnabled());
        // 150 + 1900 + 1300 = 3350 ms total, and 10 m / 1.3 s gives the fastest speed, 7.69.
        QCOMPARE(editor.findChild<QLineEdit*>("Tempototal")->text(), QString("00:03.350"));
        QCOMPARE(editor.findChild<QLineEdit*>("Velocidademaxima")->text(), QString("7,69"));
        // The reaction row (sequence 0) plus the two splits.
        QCOMPARE(editor.splitsGrid()->model().rowCount(), 3);
        QCOMPARE(editor.findChild<QPushButton*>("Button5")->text(), QString("Confirmar"));
        QVERIFY(editor.findChild<QPushButton*>("Button5")->isDefault());
        // The reaction time, right-aligned by spaces to 80 % of the box,
        // measured in the window's font (not the smaller results font).
        QLineEdit* r = editor.reacao();
        QCOMPARE(r->text().trimmed(), QString("150"));
        const int limit = int(0.8 * r->width());
        const QFontMetrics windowFont(editor.font());
        // Together these two checks mean the box holds the fewest leading spaces that reach 80 %:
        // with one space fewer the text falls short.
        QVERIFY(windowFont.horizontalAdvance(r->text()) >= limit);
        QVERIFY(windowFont.horizontalAdvance(r->text().mid(1)) < limit);
        // Opening the editor leaves the table in edit mode.
        QCOMPARE(fx.maval().state(), DataState::Edit);
    }

    void boundEditsShowTheDisplayFormatUnlessTypedIn()
    {
        EditorFixture fx;
        QStringList seen;
        onModal([&](QDialog* d) {
            auto* kg = d->findChild<DBEdit*>("Avaliadopesokg");
            auto* nome = d->findChild<DBEdit*>("AvaliadoNome");
            seen << kg->text();
            kg->setFocus(Qt::TabFocusReason);
            seen << kg->text() << kg->selectedText();
            QTest::keyClicks(kg, "72,5");
            seen << kg->text();
            nome->setFocus(Qt::TabFocusReason); // leaving writes it and formats it
            seen << kg->text();
            kg->setFocus(Qt::MouseFocusReason);
            seen << kg->text();
            nome->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        // Unfocused shows the format, "60,00"; tab focus shows the raw "60", fully selected;
        // typing replaces it; leaving formats it to "72,50"; mouse focus shows the raw "72,5"
        // again.
        QCOMPARE(seen, QStringList({"60,00", "60", "60", "72,5", "72,50", "72,5"}));
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("72,5"));
    }

    void noEvaluationNoEditor()
    {
        CatalogueFixture fx;
        ModalRecorder modal;
        // With no evaluation stored, no window opens and no row is inserted.
        QVERIFY(!editEvaluation(*fx.db, fx.search, nullptr));
        QVERIFY(modal.captions.isEmpty());
        QCOMPARE(fx.db->maval().state(), DataState::Browse);
        QCOMPARE(fx.db->maval().recordCount(), 0);
    }

    void withoutReactionRowTheBoxIsEmpty()
    {
        EditorFixture fx;
        fx.maval().findKey(8);
        fx.maval().edit();
        TForm8 editor(*fx.db, fx.search);
        QCOMPARE(editor.reacao()->text(), QString());
    }

    void everyWayOutButConfirmDiscards_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leaveEdit"); // the typed value reached the field first
        // Three ways out, each with the value committed or still being typed: six rows in all.
        for (const char* how : {"close box", "Cancelar", "Esc"}) {
            QTest::newRow(qPrintable(QString(how) + ", committed")) << how << true;
            QTest::newRow(qPrintable(QString(how) + ", still typing")) << how << false;
        }
    }
    void everyWayOutButConfirmDiscards()
    {
        QFETCH(QString, how);
        QFETCH(bool, leaveEdit);
        EditorFixture fx;
        onModal([&](QDialog* d) {
            typeInto(d, "Avaliadopesokg", "99", leaveEdit);
            if (how == "close box")
                d->close();
            else if (how == "Cancelar")
                QTest::mouseClick(d->findChild<QPushButton*>("Button6"), Qt::LeftButton);
            else
                QTest::keyClick(d->findChild<DBEdit*>("Avaliadopesokg"), Qt::Key_Escape);
        });
        QVERIFY(!editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.maval().state(), DataState::Browse);
        QCOMPARE(fx.maval().fieldByName("Avaliadopesokg").asString(), QString("60"));
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("60"));
        // A later post of the row (as the spreadsheet's aggregates do) stores nothing typed.
        fx.maval().edit();
        // A plain edit and post stores 60 again, so the discarded value is not left in the row
        // buffer.
        fx.maval().post();
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("60"));
    }

    void confirmPostsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Confirmar") << false;
        QTest::newRow("Enter in the edit") << true;
    }
    void confirmPostsWhatWasTyped()
    {
        QFETCH(bool, byEnter);
        EditorFixture fx;
        onModal([&](QDialog* d) {
            typeInto(d, "AvaliadoApelido", "rapida");
            // The weight is never tabbed out, so Confirmar or Return must write the pending text
            // before posting.
            typeInto(d, "Avaliadopesokg", "72,5", false);
            if (byEnter)
                QTest::keyClick(d->findChild<DBEdit*>("Avaliadopesokg"), Qt::Key_Return);
            else
                QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("72,5"));
        // Typed lower case is stored upper case.
        QCOMPARE(fx.stored(7, "AvaliadoApelido"), QString("RAPIDA"));
        QCOMPARE(fx.stored(7, "AvaliadoNome"), QString("ANA")); // typed fields change only themselves
        QCOMPARE(fx.maval().state(), DataState::Browse);
    }

    void refusedValueKeepsTheFocus()
    {
        EditorFixture fx;
        QString focus;
        bool open = false;
        onModal([&](QDialog* d) {
            typeInto(d, "Avaliadopesokg", "abc");
            settle();
            // Read after settle so the refusal has had time to return the focus to the edit.
            focus = focusName();
            // Clicking "Confirmar" with the value still refused posts nothing.
            QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
            settle();
            open = d->isVisible();
            QTest::keyClick(d->findChild<DBEdit*>("Avaliadopesokg"), Qt::Key_Escape);
        });
        QVERIFY(!editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(focus, QString("Avaliadopesokg"));
        QVERIFY(open);
        // The refusal message goes through the scripted dialogs and is recorded there.
        QVERIFY(!fx.dialogs.texts().isEmpty());
        QCOMPARE(fx.dialogs.texts().first(), QString("'abc' não é um número válido"));
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("60"));
    }

    void refusedPostStaysOpenAndKeepsTheStoredRow()
    {
        EditorFixture fx;
        // A store-side check refusing the row (as a constraint would).
        auto rule = fx.maval().beforePost;
        // Wraps any existing check rather than replacing it, and restores it after the editor
        // closes.
        fx.maval().beforePost = [rule](Table& t) {
            if (rule)
                rule(t);
            if (t.fieldByName("Avaliadopesokg").asFloat() > 500)
                throw DatasetError("Invalid value for field 'Avaliadopesokg'");
        };
        bool open = false;
        DataState state = DataState::Browse;
        onModal([&](QDialog* d) {
            typeInto(d, "Avaliadopesokg", "900");
            QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
            open = d->isVisible();
            // Read right after the refused post: the dialog is still open and the table still in
            // edit mode.
            state = fx.maval().state();
            QTest::mouseClick(d->findChild<QPushButton*>("Button6"), Qt::LeftButton);
        });
        QVERIFY(!editEvaluation(*fx.db, fx.search, nullptr));
        fx.maval().beforePost = rule;
        QVERIFY(open);
        QCOMPARE(state, DataState::Edit);
        // Exactly one message, the error text as raised.
        QCOMPARE(fx.dialogs.texts(), QStringList{"Invalid value for field 'Avaliadopesokg'"});
        QCOMPARE(fx.stored(7, "Avaliadopesokg"), QString("60"));
    }

    void choosingAnAthleteCopiesItAndTheAgeFollows()
    {
        EditorFixture fx;
        fx.db->avaliados().findKey(1);
        onModal([&](QDialog* editor) {
            // except keeps this inner watch from taking the editor itself as the next modal
            // window.
            onModal([&](QDialog* picker) {
                auto* p = static_cast<TForm6*>(picker);
                // The athletes cursor starts on athlete 1, so one row down is the second athlete.
                QTest::keyClick(p->athletesGrid(), Qt::Key_Down); // BRUNO
                QTest::mouseClick(picker->findChild<QPushButton*>("Button6"), Qt::LeftButton);
            }, editor);
            QTest::mouseClick(editor->findChild<QPushButton*>("Button3"), Qt::LeftButton); // beside "Apelido"
            QCOMPARE(editor->findChild<DBEdit*>("AvaliadoNome")->text(), QString("BRUNO"));
            QCOMPARE(editor->findChild<DBEdit*>("AvaliadoN")->text(), QString("2"));
            QTest::mouseClick(editor->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "AvaliadoN"), QString("2"));
        QCOMPARE(fx.stored(7, "AvaliadoNome"), QString("BRUNO"));
        QCOMPARE(fx.stored(7, "AvaliadoApelido"), QString("BRU"));
        // Every athlete field is copied, not only the ones the editor shows.
        QCOMPARE(fx.stored(7, "AvaliadoNascimento"), QString("10/05/1990"));
        QCOMPARE(fx.stored(7, "AvaliadoSexo"), QString("M"));
        QCOMPARE(fx.stored(7, "AvaliadoModalidade"), QString("FUTEBOL"));
        QCOMPARE(fx.stored(7, "AvaliadoPosicao"), QString("ATACANTE"));
        QCOMPARE(fx.stored(7, "AvaliadoObservacao"), QString("GOLEIRO RESERVA"));
        // 28/02/2010 - 10/05/1990 = 7234 days = 19.8 years
        QCOMPARE(fx.stored(7, "Avaliadoidade"), QString("20"));
    }

    void typedDateSetsTheStoredAge_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date");
        // The age is rounded to the nearest year, not truncated: 28/02/2012 is a day short of the
        // 12th birthday yet gives 12, and about 5.5 years gives 6.
        QTest::addColumn<QString>("age"); // born 29/02/2000
        QTest::newRow("one day short of 12") << "28/02/2012" << "28/02/2012" << "12";
        QTest::newRow("thirty") << "28/02/2030" << "28/02/2030" << "30";
        QTest::newRow("just past five and a half") << "30/08/2005" << "30/08/2005" << "6";
        QTest::newRow("a year") << "28/02/2001" << "28/02/2001" << "1";
    }

    void typedDateSetsTheStoredAge()
    {
        QFETCH(QString, typed);
        QFETCH(QString, date);
        QFETCH(QString, age);
        EditorFixture fx;
        onModal([&](QDialog* d) {
            typeInto(d, "Data", typed);
            QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "Data"), date);
        QCOMPARE(fx.stored(7, "Avaliadoidade"), age);
        // An accepted date raises no dialog of any kind.
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    void keepingTheAthleteKeepsItsAge()
    {
        EditorFixture fx;
        // The age comes from the evaluation's own athlete, not the catalogue's current row:
        // 29/02/2000 to 28/02/2010 rounds to 10.
        fx.db->avaliados().findKey(2); // the catalogue stands on another athlete
        onModal([&](QDialog* d) {
            typeInto(d, "Avaliadopesokg", "61");
            QTest::mouseClick(d->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "Avaliadoidade"), QString("10")); // born 29/02/2000, tested 28/02/2010
    }

    void retornaChangesNothing()
    {
        EditorFixture fx;
        onModal([&](QDialog* editor) {
            onModal([&](QDialog* picker) {
                QTest::keyClick(static_cast<TForm6*>(picker)->athletesGrid(), Qt::Key_Down);
                // Moving to another athlete and then leaving the picker through Button7 copies
                // nothing.
                QTest::mouseClick(picker->findChild<QPushButton*>("Button7"), Qt::LeftButton);
            }, editor);
            QTest::mouseClick(editor->findChild<QPushButton*>("Button1"), Qt::LeftButton);
            QTest::mouseClick(editor->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "AvaliadoNome"), QString("ANA"));
        QCOMPARE(fx.stored(7, "AvaliadoN"), QString("1"));
        QCOMPARE(fx.stored(7, "Avaliadoidade"), QString("10"));
    }

    void choosingAGroupCopiesItsTexts()
    {
        EditorFixture fx;
        fx.db->grupos().first();
        onModal([&](QDialog* editor) {
            onModal([&](QDialog* picker) {
                auto* p = static_cast<TForm6*>(picker);
                // The group button opens the picker with only the groups list shown.
                QVERIFY(p->groupsGrid()->isVisible() && !p->athletesGrid()->isVisible());
                QTest::keyClick(p->groupsGrid(), Qt::Key_Down);
                // Return in the grid chooses the row, here the second group.
                QTest::keyClick(p->groupsGrid(), Qt::Key_Return);
            }, editor);
            QTest::mouseClick(editor->findChild<QPushButton*>("Button4"), Qt::LeftButton); // beside "Temporada"
            QTest::mouseClick(editor->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        });
        QVERIFY(editEvaluation(*fx.db, fx.search, nullptr));
        QCOMPARE(fx.stored(7, "GrupoTemporada"), QString("ADULTO"));
        QCOMPARE(fx.stored(7, "GrupoObservacao"), QString("2011"));
        QCOMPARE(fx.stored(7, "GrupoN"), QString("2"));
    }

    void pickerOpensOverTheCapturePicker()
    {
        EditorFixture fx;
        QWidget owner;
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        QRect seen;
        onModal([&](QDialog* editor) {
            onModal([&](QDialog* picker) {
                seen = picker->frameGeometry();
                QTest::mouseClick(picker->findChild<QPushButton*>("Button5"), Qt::LeftButton);
            }, editor);
            QTest::mouseClick(editor->findChild<QPushButton*>("Button2"), Qt::LeftButton);
        });
        // The result is not checked; only where the picker appeared matters.
        editEvaluation(*fx.db, fx.search, nullptr);
        // The editor's picker takes the same frame as the capture picker already open.
        QCOMPARE(seen, concap->frameGeometry());
    }
};

// The caller owns the returned object.
QObject* makeEditorTest() { return new EditorTest; }
#include "tst_editor.moc"
