// Screenshots of the catalogue windows, the record dialog, the picker and
// the evaluation editor, for a visual check: run under xvfb-run with the
// output folder as argument (default /work/shots).
#include "CatalogueFixture.h"
#include "catalogues/AthleteWindow.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/GroupWindow.h"
#include "catalogues/Picker.h"
#include "catalogues/ProtocolWindow.h"
#include "catalogues/RecordDialog.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// A window that is not exposed only gets a warning and is still saved; the 200 ms wait lets
// painting finish before the grab.
void shoot(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not exposed: %s", qPrintable(name));
    QTest::qWait(200);
    w->grab().save(QDir(folder).filePath(name + ".png"));
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    // The first argument is the output folder, created with any missing parents.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shots");
    QDir().mkpath(folder);
    CatalogueFixture fx;
    fx.addAthlete("ANA PAULA SOUZA", QDate(2000, 2, 29), "F", "ANINHA", "CANHOTA");
    fx.addAthlete("BRUNO MOREIRA", QDate(1990, 5, 10), "M", "BRU", "GOLEIRO RESERVA");
    fx.addAthlete("CARLOS EDUARDO LIMA", QDate(2004, 11, 2), "M", "CADU");
    fx.addAthlete("JOÃO CONCEIÇÃO", QDate(2006, 7, 21), "M", "JOÃOZINHO", "LESÃO NO JOELHO");
    fx.addGroup("SUB-17", "2024");
    fx.addGroup("ADULTO MASCULINO", "2025");
    fx.addProtocol(1, "SPRINT 30 M", "Três saídas de 30 m com 3 min de intervalo.");
    fx.addProtocol(3, "RAST", "Seis corridas de 35 m, 10 s de intervalo.");
    fx.addAthleteEvaluation(7, 1, QDate(2024, 3, 9), 58.4, 152);
    // Leaves the athletes cursor on the second athlete, so the window shows a row other than the
    // first as current.
    fx.db->avaliados().findKey(2);

    {
        Tform4 w(fx.db->avaliados(), fx.search);
        shoot(&w, folder, "athletes");
    }
    {
        Tform3 w(fx.db->grupos(), fx.search);
        shoot(&w, folder, "groups");
    }
    {
        // Puts the protocol cursor on the first protocol before the window opens.
        fx.db->protocolos().first();
        TForm2 w(fx.db->protocolos());
        shoot(&w, folder, "protocols");
    }
    {
        RecordDialog d(fx.db->avaliados(), "Novo Avaliado", RecordDialog::Kind::Insert);
        // The name field gets text so the insert dialog is not captured blank.
        d.findChild<QLineEdit*>("feNome")->setText("SILVA");
        shoot(&d, folder, "insert_dialog");
    }
    {
        // The edit dialog shows the row under the cursor, here the first athlete.
        fx.db->avaliados().findKey(1);
        RecordDialog d(fx.db->avaliados(), "Alterar Avaliado", RecordDialog::Kind::Edit);
        shoot(&d, folder, "edit_dialog");
    }
    {
        // The evaluation table's record dialog, captured to show scrolling.
        RecordDialog d(fx.db->maval(), "Avaliação", RecordDialog::Kind::Insert);
        shoot(&d, folder, "scrolling_dialog");
    }
    {
        QWidget owner;
        // The capture picker is opened with owner as its parent; a second, separately built picker
        // is arranged to choose athletes.
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        shoot(concap, folder, "concap");
        TForm6 chooser(fx.db->grupos(), fx.db->avaliados(), fx.search);
        chooser.arrangeForChoice(TForm6::List::Athletes);
        shoot(&chooser, folder, "chooser");
    }
    {
        fx.db->maval().findKey(7);
        // The editor expects the evaluation already in edit mode, as the editor tests also set up.
        fx.db->maval().edit();
        TForm8 editor(*fx.db, fx.search);
        shoot(&editor, folder, "editor");
    }
    return 0;
}
