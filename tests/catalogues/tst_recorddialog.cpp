// Record dialogs built from a table's fields: their controls, upper case,
// the exit handler's refusals, Esc, failed posts and the translations.
#include "CatalogueFixture.h"
#include "ModalDriver.h"
#include "catalogues/RecordDialog.h"
#include "data/DatasetError.h"
#include "data/TableRules.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Tests RecordDialog and the InsertRecord, EditRecord and ShowPostError functions. It covers the
// edits, labels and buttons built from a table's fields and their pixel layout, the upper-casing
// and cutting of typed text, and refusals by the exit check with one message and focus returned to
// the edit. It also covers the ways of leaving without confirming, failed posts (duplicate keys, a
// server that stops answering) and the translation of post error text. Most tests register an
// onModal callback that types into the open dialog and closes it, then call InsertRecord or
// EditRecord and check the result, the messages recorded by fx.dialogs and the stored rows. A
// second EvaluationTables on the same folder is often used to see what reached storage. tableNamed
// maps a name to the fixture's table, and any name other than the first three falls to maval.
Table& tableNamed(CatalogueFixture& fx, const QString& name)
{
    if (name == "avaliados") return fx.db->avaliados();
    if (name == "grupos") return fx.db->grupos();
    if (name == "protocolos") return fx.db->protocolos();
    return fx.db->maval();
}

// The dialog's edits (line edits and memos), top to bottom.
QList<QWidget*> editsInOrder(const QDialog* d)
{
    QList<QWidget*> out;
    for (QWidget* w : d->findChildren<QWidget*>())
        if (w->objectName().startsWith("fe"))
            out << w;
    // Sorting by y gives form order whatever order findChildren returns.
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return out;
}

QStringList names(const QList<QWidget*>& ws)
{
    QStringList out;
    for (QWidget* w : ws)
        out << w->objectName();
    return out;
}

// Types text into an edit of the open dialog and leaves it with Tab.
void typeAndLeave(QDialog* d, const QString& edit, const QString& text)
{
    auto* e = d->findChild<QLineEdit*>(edit);
    QVERIFY2(e, qPrintable(edit));
    // Selecting all and pressing Backspace clears whatever the edit held, mask placeholders
    // included, before the new text is typed.
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Tab leaves the edit so the dialog's exit check runs on it; settle lets any message that
    // check raises be handled before the caller continues.
    QTest::keyClick(e, Qt::Key_Tab);
    settle();
}

} // namespace

class RecordDialogTest : public QObject {
    Q_OBJECT
private slots:
    void dialogControls_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("readOnly");
        QTest::newRow("athletes") << "avaliados"
                                  << QStringList{"feAvaliado", "feNome", "feApelido", "feNascimento", "feSexo",
                                                 "feModalidade", "fePosicao", "feObservacao"}
                                  << QStringList{"Avaliado", "Nome", "Apelido", "Nascimento", "Sexo", "Modalidade",
                                                 "Posicao", "Observação"}
                                  << "feAvaliado";
        QTest::newRow("groups") << "grupos" << QStringList{"feGrupo", "feTemporada", "feObservacao"}
                                << QStringList{"Grupo", "Grupo", "Temporada"} << "feGrupo";
    }
    void dialogControls()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, labels);
        QFETCH(QString, readOnly);
        CatalogueFixture fx;
        Table& t = tableNamed(fx, table);
        {
            // Constructing the dialog already puts the table into Insert state.
            RecordDialog d(t, "Novo", RecordDialog::Kind::Insert, nullptr);
            QCOMPARE(t.state(), DataState::Insert);
            QCOMPARE(d.windowTitle(), QString("Novo"));
            QCOMPARE(d.font().family(), QString("Liberation Mono"));
            const QList<QWidget*> ws = editsInOrder(&d);
            QCOMPARE(names(ws), edits);
            QStringList shown;
            for (QWidget* w : ws) {
                // For each edit "feX" there must be a label "flX" at x 6, above the edit.
                auto* label = d.findChild<QLabel*>("fl" + w->objectName().mid(2));
                QVERIFY(label);
                QCOMPARE(label->x(), 6);
                QVERIFY(label->y() < w->y());
                shown << label->text();
            }
            QCOMPARE(shown, labels);
            // The auto-number shows the next number, read-only, out of the Tab chain.
            auto* number = d.findChild<QLineEdit*>(readOnly);
            QVERIFY(number->isReadOnly());
            // The table is empty, so the next auto-number shown is 1.
            QCOMPARE(number->text(), QString("1"));
            QVERIFY(!(number->focusPolicy() & Qt::TabFocus));
            // Sizes from the letter W.
            const int wWidth = QFontMetrics(d.font()).horizontalAdvance('W');
            const int wHeight = QFontMetrics(QApplication::font()).height();
            auto* second = static_cast<QLineEdit*>(ws[1]);
            // An edit is (display width + 1) W's wide. For example, a display width of 50 and an
            // 8-pixel W give 408 pixels.
            QCOMPARE(second->width(), (t.field(t.def().indexOf(second->objectName().mid(2))).displayWidth() + 1) * wWidth);
            QCOMPARE(second->height(), wHeight + 4);
            int widest = 0;
            for (QWidget* w : ws)
                widest = std::max(widest, w->width());
            // The client area is the widest edit plus 12 pixels, matching the 6-pixel label indent
            // on each side.
            QCOMPARE(d.clientSize().width(), widest + 12);
            // Buttons: "&Inserir" on the right, "&Cancelar" to its left, neither default.
            auto* ok = d.findChild<QPushButton*>("btins");
            auto* cancel = d.findChild<QPushButton*>("btcan");
            QCOMPARE(ok->text(), QString("&Inserir"));
            QCOMPARE(cancel->text(), QString("&Cancelar"));
            // The OK button is 70 wide and sits 6 pixels from the right edge. Its top is 9 pixels
            // past the last edit's bottom: 1 because bottom() is inclusive, then 3 + 5. Its height
            // is the line height plus 10.
            QCOMPARE(ok->geometry(), QRect(d.clientSize().width() - 76, ws.last()->geometry().bottom() + 1 + 3 + 5, 70, wHeight + 10));
            QCOMPARE(cancel->x(), d.clientSize().width() - 145);
            QVERIFY(!ok->isDefault() && !ok->autoDefault());
            // The client height ends 10 pixels below the OK button, and the form is short enough
            // not to scroll.
            QCOMPARE(d.clientSize().height(), ok->geometry().bottom() + 1 + 10);
            QVERIFY(!d.scrolls());
        }
        // A dialog that was never shown leaves no new row.
        QCOMPARE(t.state(), DataState::Browse);
        QCOMPARE(t.recordCount(), 0);
    }

    // Edit and button heights come from the main window's font, also when a
    // catalogue window with its own font opens the dialog.
    void heightsFollowTheMainWindowsFont_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("mainFont");
        // With no opener the application font applies. With the main window, or a catalogue dialog
        // it owns, the main window's 31-pixel font wins over the catalogue's own 7-pixel font.
        QTest::newRow("no opener") << "none" << false;
        QTest::newRow("main window") << "main" << true;
        QTest::newRow("catalogue window") << "catalogue" << true;
    }
    void heightsFollowTheMainWindowsFont()
    {
        QFETCH(QString, opener);
        QFETCH(bool, mainFont);
        CatalogueFixture fx;
        QMainWindow main;
        QFont big = QApplication::font();
        big.setPixelSize(31);
        main.setFont(big);
        QDialog catalogue(&main);
        QFont small = QApplication::font();
        small.setPixelSize(7);
        catalogue.setFont(small);
        QWidget* parent = opener == "main" ? static_cast<QWidget*>(&main)
                          : opener == "catalogue" ? static_cast<QWidget*>(&catalogue) : nullptr;
        RecordDialog d(fx.db->grupos(), "Novo Grupo", RecordDialog::Kind::Insert, parent);
        // Heights are measured in the line height of whichever font should win for this row.
        const int wHeight = QFontMetrics(mainFont ? big : QApplication::font()).height();
        QCOMPARE(d.findChild<QLineEdit*>("feTemporada")->height(), wHeight + 4);
        QCOMPARE(d.findChild<QPushButton*>("btins")->height(), wHeight + 10);
    }

    void tabSkipsReadOnlyAndDateStartsEmpty()
    {
        CatalogueFixture fx;
        fx.addAthlete("ANA", QDate(2001, 2, 3));
        RecordDialog d(fx.db->avaliados(), "Alterar Avaliado", RecordDialog::Kind::Edit, nullptr);
        // The Edit kind relabels the OK button "&Alterar", and the dialog is a tool window.
        QCOMPARE(d.findChild<QPushButton*>("btins")->text(), QString("&Alterar"));
        QVERIFY(d.windowFlags() & Qt::Tool);
        auto* date = d.findChild<QLineEdit*>("feNascimento");
        QCOMPARE(date->inputMask(), QString("99/99/9999"));
        // The date edit opens showing only its blank mask, even though the record holds a birth
        // date.
        QCOMPARE(date->displayText(), QString("  /  /    "));
        QCOMPARE(d.findChild<QLineEdit*>("feNome")->text(), QString("ANA"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // First focus goes to feNome, skipping the read-only number.
        QCOMPARE(focusName(), QString("feNome"));
        QStringList chain;
        // Eight Tabs walk from feNome through the six remaining edits and then the two buttons.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << focusName();
            // Leaving a blank date would be refused and keep focus there, so a date is typed. Its
            // entry in the chain is marked with "*".
            if (focusName() == "feNascimento") { // a blank date is refused: type one
                QTest::keyClicks(date, "03022001");
                chain.last() += "*";
            }
        }
        QCOMPARE(chain, QStringList({"feApelido", "feNascimento*", "feSexo", "feModalidade", "fePosicao",
                                     "feObservacao", "btins", "btcan"}));
        // Closes without confirming, leaving the table's Edit state to the dialog's own cleanup.
        d.reject();
    }

    void maintenanceTablesScrollAndMemo()
    {
        CatalogueFixture fx;
        RecordDialog d(fx.db->maval(), "Avaliação", RecordDialog::Kind::Insert, nullptr);
        // The maval form has too many fields to fit, so it scrolls within a fixed client height of
        // 500.
        QVERIFY(d.scrolls());
        QCOMPARE(d.clientSize().height(), 500);
        QVERIFY(d.findChild<QPlainTextEdit*>("feObservacoes"));
        QVERIFY(d.findChild<QPlainTextEdit*>("feAvaliadoObservacao"));
        QVERIFY(!d.findChild<QWidget*>("feTempototal")); // derived
        QVERIFY(!d.findChild<QWidget*>("feProtocoloN")); // hidden
        // Fields that can be looked up with F3 get a hint appended to their label; AvaliadoApelido
        // does not.
        QCOMPARE(d.findChild<QLabel*>("flAvaliadoNome")->text(), QString("Nome (Pressione F3 para pesquisar)"));
        QCOMPARE(d.findChild<QLabel*>("flGrupoObservacao")->text(),
                 QString("Observação (Pressione F3 para pesquisar)"));
        QCOMPARE(d.findChild<QLabel*>("flAvaliadoApelido")->text(), QString("Apelido"));
    }

    void typedTextIsStoredUpperCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "silva" << "SILVA";
        // Accented letters must be upper-cased as well, not only ASCII.
        QTest::newRow("accents") << "joão conceição" << "JOÃO CONCEIÇÃO";
    }
    void typedTextIsStoredUpperCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        CatalogueFixture fx;
        QString shown;
        bool stillOpen = false;
        onModal([&](QDialog* d) {
            auto* nome = d->findChild<QLineEdit*>("feNome");
            typeText(nome, typed);
            // The text is read right after typing, so upper-casing happens as the user types, not
            // only when the record is posted.
            shown = nome->text();
            QTest::keyClick(nome, Qt::Key_Return); // Enter does not confirm
            stillOpen = d->isVisible();
            // Sexo must be filled in before confirming, as sexNeverEnteredIsRefusedAtConfirm
            // shows, so it is entered here.
            QTest::keyClick(nome, Qt::Key_Tab);
            typeAndLeave(d, "feSexo", "m");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QVERIFY(InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        QCOMPARE(shown, stored);
        QVERIFY(stillOpen);
        // The new row is stored under key 1, the first auto-number.
        QCOMPARE(fx.athleteName(1), stored);
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    void refusedValueGetsMessageAndFocus_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("leaveByClick"); // leave by clicking "&Inserir" instead of Tab
        // The sex message is taken from the rules header and compared exactly as stored there.
        const QString sex = QString::fromUtf8(rules::kSexMessage);
        QTest::newRow("sex") << "avaliados" << "feSexo" << "x" << sex << false;
        QTest::newRow("sex, click") << "avaliados" << "feSexo" << "y" << sex << true;
        // 31 February fills every digit place but is still refused as an impossible date.
        QTest::newRow("impossible date") << "avaliados" << "feNascimento" << "31022020"
                                         << "'31/02/2020' não é uma data válida" << false;
        // ">" steps over a digit place with the arrow key, leaving it blank.
        QTest::newRow("digit left out") << "avaliados" << "feNascimento" << "5>3>2001"
                                        << "'5 /3 /2001' não é uma data válida" << false;
        // A date left entirely blank in a new record is refused when Inserir is clicked.
        QTest::newRow("blank date") << "avaliados" << "feNascimento" << ""
                                    << "'  /  /    ' não é uma data válida" << true;
        // The message quotes the typed text upper-cased, '1A'.
        QTest::newRow("letter in a number") << "protocolos" << "feProtocolo" << "1a"
                                            << "'1A' não é um valor inteiro válido" << false;
        // 129 is a valid integer but is refused for this field, with a fixed message that does not
        // quote the value.
        QTest::newRow("protocol out of range") << "protocolos" << "feProtocolo" << "129"
                                               << "Valor inválido para o campo protocolo" << true;
    }
    void refusedValueGetsMessageAndFocus()
    {
        QFETCH(QString, table);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, leaveByClick);
        CatalogueFixture fx;
        Table& t = tableNamed(fx, table);
        QString focusAfter;
        bool stillOpen = false;
        QVariant valueAfter;
        onModal([&](QDialog* d) {
            auto* e = d->findChild<QLineEdit*>(edit);
            e->setFocus(Qt::TabFocusReason);
            // A '>' in the typed string presses the Right arrow instead of typing a character.
            for (const QChar c : typed) {
                if (c == QLatin1Char('>'))
                    QTest::keyClick(e, Qt::Key_Right);
                else
                    QTest::keyClicks(e, QString(c));
            }
            // Both exits, Tab out or a click on Inserir, must raise the same single message.
            if (leaveByClick)
                QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
            else
                QTest::keyClick(e, Qt::Key_Tab);
            settle();
            focusAfter = focusName();
            stillOpen = d->isVisible();
            // Read while the dialog is still open, so it shows whether the refused text reached
            // the field.
            valueAfter = t.fieldByName(edit.mid(2)).value();
            // Esc then leaves the dialog, so InsertRecord returns false and nothing is stored.
            QTest::keyClick(e, Qt::Key_Escape);
        });
        QVERIFY(!InsertRecord(nullptr, t, "Novo"));
        // Exactly one message per refusal, with only an OK button and the caption "plix".
        QCOMPARE(fx.dialogs.texts(), QStringList{message});
        QCOMPARE(fx.dialogs.calls().first().buttons, int(Ok));
        QCOMPARE(fx.dialogs.calls().first().caption, QString("plix"));
        QCOMPARE(focusAfter, edit);
        QVERIFY(stillOpen);
        QVERIFY(valueAfter.isNull()); // the field kept its previous (empty) value
        QCOMPARE(t.recordCount(), 0);
    }

    void sexNeverEnteredIsRefusedAtConfirm()
    {
        CatalogueFixture fx;
        QStringList seen;
        onModal([&](QDialog* d) {
            typeAndLeave(d, "feNome", "bia");
            auto* btins = d->findChild<QPushButton*>("btins");
            // Clicking Inserir without ever entering Sexo is refused at confirm: focus moves to
            // feSexo and the dialog stays open.
            QTest::mouseClick(btins, Qt::LeftButton);
            settle();
            seen << focusName() << (d->isVisible() ? "open" : "closed");
            // Entered now, the same button confirms.
            QTest::keyClicks(d->findChild<QLineEdit*>("feSexo"), "f");
            QTest::mouseClick(btins, Qt::LeftButton);
        });
        QVERIFY(InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        QCOMPARE(seen, QStringList({"feSexo", "open"}));
        QCOMPARE(fx.dialogs.texts(), QStringList{QString::fromUtf8(rules::kSexMessage)});
        // A second EvaluationTables on the same folder reads what was written, so this checks
        // storage, not just the in-memory table.
        EvaluationTables other(fx.home.path());
        QVERIFY(other.avaliados().findKey(1));
        QCOMPARE(other.avaliados().fieldByName("Nome").asString(), QString("BIA"));
        QCOMPARE(other.avaliados().fieldByName("Sexo").asString(), QString("F"));
    }

    void textIsCutToTheDisplayWidth()
    {
        CatalogueFixture fx;
        onModal([&](QDialog* d) {
            auto* nome = d->findChild<QLineEdit*>("feNome");
            // 60 letters are typed into a field whose display width is 50.
            QTest::keyClicks(nome, QString(60, 'a'));
            QTest::keyClick(nome, Qt::Key_Tab);
            typeAndLeave(d, "feSexo", "f");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QVERIFY(InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        // Only the first 50 are kept, upper-cased.
        QCOMPARE(fx.athleteName(1), QString(50, 'A'));
    }

    void untouchedDateKeepsStoredDate()
    {
        CatalogueFixture fx;
        fx.addAthlete("ANA", QDate(2001, 2, 3));
        onModal([&](QDialog* d) {
            // Only the name changes; the date edit stays blank, as it opened.
            typeAndLeave(d, "feNome", "ana maria");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QVERIFY(EditRecord(nullptr, fx.db->avaliados(), "Alterar Avaliado"));
        EvaluationTables other(fx.home.path());
        QCOMPARE(other.avaliados().fieldByName("Nome").asString(), QString("ANA MARIA"));
        // A blank date edit that was never touched does not overwrite the stored 2001-02-03.
        QCOMPARE(other.avaliados().fieldByName("Nascimento").asDate(), QDate(2001, 2, 3));
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    void typedDateIsStored()
    {
        CatalogueFixture fx;
        fx.addAthlete("ANA", QDate(2001, 2, 3));
        onModal([&](QDialog* d) {
            // The digits fill the dd/mm/yyyy mask, so "15081999" becomes 15/08/1999.
            typeAndLeave(d, "feNascimento", "15081999");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QVERIFY(EditRecord(nullptr, fx.db->avaliados(), "Alterar Avaliado"));
        QCOMPARE(fx.db->avaliados().fieldByName("Nascimento").asDate(), QDate(1999, 8, 15));
    }

    void leavingWithoutConfirmingKeepsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("insert");
        // Three exits for each of two kinds give six rows, named such as "insert, Esc".
        for (const char* how : {"Esc", "Cancelar", "close box"}) {
            QTest::newRow(qPrintable(QString("insert, ") + how)) << how << true;
            QTest::newRow(qPrintable(QString("edit, ") + how)) << how << false;
        }
    }
    void leavingWithoutConfirmingKeepsNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, insert);
        CatalogueFixture fx;
        fx.addAthlete("ANA");
        Table& t = fx.db->avaliados();
        onModal([&](QDialog* d) {
            typeAndLeave(d, "feNome", "OUTRA");
            if (how == "Esc")
                QTest::keyClick(d->findChild<QLineEdit*>("feApelido"), Qt::Key_Escape);
            else if (how == "Cancelar")
                QTest::mouseClick(d->findChild<QPushButton*>("btcan"), Qt::LeftButton);
            else
                d->close();
        });
        const bool posted = insert ? InsertRecord(nullptr, t, "Novo Avaliado") : EditRecord(nullptr, t, "Alterar Avaliado");
        QVERIFY(!posted);
        // Every exit returns the table to Browse with ANA alone, unchanged both in memory and on
        // disk.
        QCOMPARE(t.state(), DataState::Browse);
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.fieldByName("Nome").asString(), QString("ANA"));
        QCOMPARE(fx.athleteName(1), QString("ANA"));
        QCOMPARE(fx.athleteName(2), QString("<none>"));
    }

    void postErrorTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key") << "Key violation." << "Registro duplicado.";
        QTest::newRow("value") << "Invalid value for field 'Nome'" << "Valor inválido para o campo 'Nome'";
        // Both phrases are replaced, each keeping its place and the text between them.
        QTest::newRow("both, in order") << "Key violation; Invalid value for field X"
                                        << "Registro duplicado; Valor inválido para o campo X";
        // Only the first occurrence of a phrase is translated; a repeat stays as it was.
        QTest::newRow("first occurrence only") << "Key violation, Key violation"
                                               << "Registro duplicado, Key violation";
        // Text with no known phrase is shown unchanged.
        QTest::newRow("other text") << "disk full" << "disk full";
    }
    void postErrorTranslation()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // No table is needed here, so a bare ScriptedDialogs records the message call without a
        // fixture.
        ScriptedDialogs dialogs;
        ShowPostError(nullptr, text);
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().text, shown);
        // The message has no icon and only an OK button.
        QCOMPARE(dialogs.calls().first().icon, MsgIcon::None);
        QCOMPARE(dialogs.calls().first().buttons, int(Ok));
    }

    void nulPastedIntoANameIsDropped()
    {
        CatalogueFixture fx;
        QString shown;
        onModal([&](QDialog* d) {
            // A name copied from another program with an invisible NUL in it.
            QGuiApplication::clipboard()->setText(QStringLiteral("ana") + QChar(0) + QStringLiteral(" silva"));
            auto* nome = d->findChild<QLineEdit*>("feNome");
            nome->setFocus(Qt::TabFocusReason);
            // Pastes with the standard shortcut, so the NUL comes in the way a user would bring
            // it.
            QTest::keySequence(nome, QKeySequence::Paste);
            shown = nome->text();
            QTest::keyClick(nome, Qt::Key_Tab);
            typeAndLeave(d, "feSexo", "f");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        QVERIFY(InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        // The NUL does reach the edit on paste, so dropping it happens later, on the way to
        // storage.
        QVERIFY2(shown.contains(QChar(0)), "the paste did not bring the NUL");
        QCOMPARE(fx.dialogs.texts(), QStringList());
        // It is dropped silently: no message is raised and the stored name has no NUL.
        QCOMPARE(fx.athleteName(1), QStringLiteral("ANA SILVA"));
    }

    void serverGoneKeepsWhatWasTyped()
    {
        // Needs a server run that the test can halt and resume; the test is skipped otherwise.
        if (!serverRun())
            QSKIP("a server that stops answering");
        CatalogueFixture fx;
        QStringList seen;
        onModal([&](QDialog* d) {
            typeAndLeave(d, "feNome", "bia");
            typeAndLeave(d, "feSexo", "f");
            // The server is halted only after both fields are filled, so only the post itself
            // fails.
            QVERIFY(serverControl(QStringLiteral("halt")));
            auto* btins = d->findChild<QPushButton*>("btins");
            QTest::mouseClick(btins, Qt::LeftButton);
            settle();
            // After the failed post the dialog stays open with the typed name still in it.
            seen << (d->isVisible() ? "open" : "closed") << d->findChild<QLineEdit*>("feNome")->text();
            QVERIFY(serverControl(QStringLiteral("resume")));
            // With the server back, the same click posts what was kept, with no retyping.
            QTest::mouseClick(btins, Qt::LeftButton);
        });
        QVERIFY(InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        QCOMPARE(seen, QStringList({"open", "BIA"}));
        QCOMPARE(fx.dialogs.texts().size(), 1);
        const QString told = fx.dialogs.texts().first();
        // The single message names the server's socket folder and port 5432 as not answering, and
        // says the entry stays in the window.
        QVERIFY2(told.contains(serverSocketFolder() + QStringLiteral(":5432 não responde")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("continua na janela")), qPrintable(told));
        QCOMPARE(fx.athleteName(1), QStringLiteral("BIA"));
    }

    void duplicateOnInsertLeavesStoredRow()
    {
        CatalogueFixture fx;
        fx.addAthlete("ANA");
        onModal([&](QDialog* d) {
            // Another program takes number 2 while the dialog is open.
            EvaluationTables other(fx.home.path());
            other.avaliados().append();
            other.avaliados().fieldByName("Nome").setValue(QStringLiteral("DE OUTRO PROGRAMA"));
            other.avaliados().fieldByName("Sexo").setValue(QStringLiteral("F"));
            other.avaliados().post();
            // The other program's row takes key 2, the number this dialog was about to use.
            QCOMPARE(other.avaliados().fieldByName("Avaliado").asInteger(), 2);
            typeAndLeave(d, "feNome", "MINHA");
            typeAndLeave(d, "feSexo", "M");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        // The clash is reported once as "Registro duplicado." The insert is dropped, and the table
        // returns to Browse with the other program's row intact.
        QVERIFY(!InsertRecord(nullptr, fx.db->avaliados(), "Novo Avaliado"));
        QCOMPARE(fx.dialogs.texts(), QStringList{"Registro duplicado."});
        QCOMPARE(fx.db->avaliados().state(), DataState::Browse);
        QCOMPARE(fx.athleteName(2), QString("DE OUTRO PROGRAMA"));
    }

    void duplicateKeyOnEditLeavesBothRows()
    {
        CatalogueFixture fx;
        fx.addProtocol(1, "UM");
        fx.addProtocol(2, "DOIS");
        Table& p = fx.db->protocolos();
        QVERIFY(p.findKey(1));
        onModal([&](QDialog* d) {
            // Changing record 1's key to 2 clashes with the existing protocol 2.
            typeAndLeave(d, "feProtocolo", "2");
            typeAndLeave(d, "feDescricao", "TROCADO");
            QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
        });
        // The failed edit changes neither stored row, and the in-memory table is back on record 1
        // with its old description.
        QVERIFY(!EditRecord(nullptr, p, "Alterar"));
        QCOMPARE(fx.dialogs.texts(), QStringList{"Registro duplicado."});
        EvaluationTables other(fx.home.path());
        QVERIFY(other.protocolos().findKey(1));
        QCOMPARE(other.protocolos().fieldByName("Descricao").asString(), QString("UM"));
        QVERIFY(other.protocolos().findKey(2));
        QCOMPARE(other.protocolos().fieldByName("Descricao").asString(), QString("DOIS"));
        QCOMPARE(p.fieldByName("Descricao").asString(), QString("UM"));
    }
};

// Builds a fresh RecordDialogTest on each call.
QObject* makeRecordDialogTest() { return new RecordDialogTest; }
#include "tst_recorddialog.moc"
