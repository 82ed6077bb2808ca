// TForm1's lists and list export: the selected evaluations copied into the
// work table S2, columns and order chosen in Tsellis, the query's rows
// written as a list package or a tab-delimited file.
#include "ColumnChooser.h"
#include "DataExport.h"
#include "ExportError.h"
#include "ListReport.h"
#include "PrintFields.h"
#include "PrinterData.h"
#include "PrinterWindow.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "data/DBGrid.h"
#include "data/TableModel.h"
#include "data/WorkTable.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

namespace zarnel {

void TForm1::PrepareListQuery()
{
    // The work table is refilled from the grid's selected rows, in their order, before its fields
    // are offered. Every item starts unticked.
    td_.fillListTable(DBGrid1->selectedRowsInOrder());
    Table& t = td_.s2().table();

    QList<ListItem> fields;
    for (int i = 0; i < t.fieldCount(); ++i)
        fields.append({t.field(i).displayLabel(), t.field(i).fieldName(), false});
    Tsellis chooser(fields, this);
    std::unique_ptr<TableModel> preview;
    // The chooser calls runQuery with the query text. It returns a model over the opened query, or
    // nullptr when no query opened.
    chooser.runQuery = [&](const QString& text) -> QAbstractItemModel* {
        // The grid lets go of the model before the query it shows goes.
        chooser.preview()->setModel(nullptr);
        preview.reset();
        td_.openListQuery(text);
        if (!td_.listQuery())
            return nullptr;
        preview = std::make_unique<TableModel>(*td_.listQuery());
        return preview.get();
    };
    // When runChooser is set, it is called instead of the modal exec.
    if (runChooser)
        runChooser(chooser);
    else
        chooser.exec();
    // preview is declared after chooser and so is destroyed before it. Detaching here keeps the
    // view from holding the freed model meanwhile.
    chooser.preview()->setModel(nullptr);
}

void TForm1::Button5Click()
{
    dialogs().showMessage(this, QStringLiteral("Este relatório deve ser impresso em formato paisagem!"));
    try {
        PrepareListQuery();
        if (Table* q = td_.listQuery()) {
            ListData list = listOfTable(*q);
            // With no rows, no path is asked for and nothing is written.
            const QString path = list.rows.isEmpty() ? QString() : askPackagePath();
            if (!path.isEmpty()) {
                measureListColumns(list);
                for (int c = 0; c < list.columns.size(); ++c)
                    q->field(c).setDisplayWidth(list.columns[c].width);
                const int w = listWidth(list);
                dialogs().showMessage(this, QString::number(w));
                // A list wider than kListMaxWidth (300) is refused with a message, and no package
                // is written.
                if (w > kListMaxWidth) {
                    dialogs().showMessage(this, QStringLiteral("A largura da lista excede ao máximo permitido.\r\n"
                                                               "Selecione menos campos e tente novamente."));
                } else {
                    ReportPackage package(stubPath);
                    package.starter = starter;
                    package.BeginPackage(path);
                    writeList(package, list, w);
                    package.FinishPackage(path);
                }
            }
        }
    } catch (...) {
        reportCurrentException(this);
    }
    // Runs whether the list was written, skipped, or ended in a reported exception.
    restoreFolder();
}

void TForm1::Button7Click()
{
    try {
        PrepareListQuery();
        const ListData list = td_.listQuery() ? listOfTable(*td_.listQuery()) : ListData();
        if (!list.rows.isEmpty()) {
            QString path = dialogs().saveFile(this, QStringLiteral("Arquivo a ser criado:"), ReportsFolder, QString(),
                                              QStringLiteral("SDF (*.sdf)"));
            if (!path.isEmpty()) {
                // A name without a suffix gets .sdf appended.
                if (QFileInfo(path).suffix().isEmpty())
                    path += QStringLiteral(".sdf");
                writeListExport(path, list);
            }
        }
    } catch (...) {
        reportCurrentException(this);
    }
    restoreFolder();
}

void TForm1::writeListExport(const QString& path, const ListData& list)
{
    // Writes one heading line of the column labels, then one line per row, each built by
    // exportLine. commit is called only after every line has been written.
    ExportFile file(path);
    QStringList heading;
    for (const ListColumn& c : list.columns)
        heading << c.label;
    file.write(exportLine(heading));
    for (const QStringList& row : list.rows)
        file.write(exportLine(row));
    file.commit();
}

} // namespace zarnel
