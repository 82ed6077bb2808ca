// print's window as a process of its own, driven a line at a time:
//
//   round FILE
//       re-reads the evaluations as clearing the criteria does, selects
//       them all and exports them to FILE ("Exportar &Dados"); then says
//       "exported N" with the number of evaluations selected.
//   quit
//
// Every dialog other than the file name is said as "dialog CAPTION|TEXT",
// every error that escapes as "error TEXT".
#include "ChildLines.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "spreadsheet/CriteriaGrid.h"
#include <QApplication>

using namespace zarnel;
using namespace zarnel::test;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
        form->FormCreate();
        form->show();
    });
    if (!form)
        return 1;
    say(QStringLiteral("ready"));
    for (QString line = nextCommand(); !line.isEmpty() && line != QLatin1String("quit"); line = nextCommand()) {
        QCoreApplication::processEvents();
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2 && parts[0] == QLatin1String("round")) {
            runCommand([&] {
                form->criteriaGrid().clearCriteria();
                form->grid().selectAll();
                const int selected = int(form->grid().selectedRowsInOrder().size());
                target = parts[1];
                form->Button1Click();
                say(QStringLiteral("exported %1").arg(selected));
            });
        } else {
            say(QStringLiteral("error unknown command ") + line);
        }
        QCoreApplication::processEvents();
    }
    return 0;
}
