// print's window as a process of its own, driven a line at a time:
//
//   round EXPORT LIST
//       re-reads the evaluations as clearing the criteria does, selects
//       them all, exports them to EXPORT ("Exportar &Dados") and their
//       numbers, sorted, as a list to LIST ("&Exportar Lista", through the
//       list work table); then says "exported N" with the number selected.
//   quit
//
// Every dialog other than the file name is said as "dialog CAPTION|TEXT",
// every error that escapes as "error TEXT".
#include "ChildLines.h"
#include "ChildStore.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "spreadsheet/CriteriaGrid.h"
#include "print/ColumnChooser.h"
#include <QApplication>
#include <QListWidget>

using namespace zarnel;
using namespace zarnel::test;

namespace {

void tick(QListWidget* list, const QString& label)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == label) {
            list->item(r)->setCheckState(Qt::Checked);
            return;
        }
    throw Error(QStringLiteral("no item ") + label);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The store of ZARNEL_HOME, or the server --database names: nothing else.
    {
        QStringList args = QCoreApplication::arguments();
        test::configureProgramStore(test::takeDatabaseArgument(args));
    }
    QString target;
    ScriptedDialogs dialogs;
    dialogs.fallback = [&target](const DialogCall& c) -> QVariant {
        if (c.kind == DialogCall::SaveFile)
            return target;
        say(QStringLiteral("dialog ") + c.caption + u'|' + QString(c.text).replace(u'\n', u' '));
        return int(No);
    };
    std::unique_ptr<TD> td;
    std::unique_ptr<TForm1> form;
    runCommand([&] {
        td = std::make_unique<TD>();
        form = std::make_unique<TForm1>(*td);
        // Nothing is shown in a viewer here; the stub only has to exist.
        form->stubPath = QCoreApplication::applicationFilePath();
        form->starter = [](const QString&, bool) {};
        form->runChooser = [](Tsellis& t) {
            tick(t.dai(), QStringLiteral("Avaliação"));
            tick(t.cla(), QStringLiteral("Avaliação"));
        };
        form->FormCreate();
        form->show();
    });
    if (!form)
        return 1;
    say(QStringLiteral("ready"));
    for (QString line = nextCommand(); !line.isEmpty() && line != QLatin1String("quit"); line = nextCommand()) {
        QCoreApplication::processEvents();
        const QStringList parts = line.split(u' ');
        if (parts.size() == 3 && parts[0] == QLatin1String("round")) {
            runCommand([&] {
                form->criteriaGrid().clearCriteria();
                form->grid().selectAll();
                const int selected = int(form->grid().selectedRowsInOrder().size());
                target = parts[1];
                form->Button1Click();
                target = parts[2];
                form->Button7Click();
                say(QStringLiteral("exported %1").arg(selected));
            });
        } else {
            say(QStringLiteral("error unknown command ") + line);
        }
        QCoreApplication::processEvents();
    }
    return 0;
}
