/*
 * Fits the generic catalogue window to the groups table. A layout description (caption, client
 * size, three columns, insert and edit captions) is handed to CatalogueWindow, and
 * openGroupCatalogue runs the window modally.
 */
#include "GroupWindow.h"
#include "data/EvaluationTables.h"
#include "common/WindowStacking.h"

namespace zarnel {

namespace {
CatalogueLayout groupLayout()
{
    CatalogueLayout l;
    l.caption = QStringLiteral("Cadastro de Grupos");
    l.clientSize = QSize(605, 271);
    l.columns = {QStringLiteral("Grupo"), QStringLiteral("Temporada"), QStringLiteral("Observacao")};
    l.insertCaption = QStringLiteral("Novo Grupo");
    l.editCaption = QStringLiteral("Alterar Grupo");
    return l;
}
} // namespace

Tform3::Tform3(Table& grupos, SearchState& search, QWidget* parent)
    : CatalogueWindow(grupos, search, groupLayout(), parent)
{
    setObjectName(QStringLiteral("form3"));
}

void openGroupCatalogue(EvaluationTables& tables, SearchState& search, QWidget* parent)
{
    // The window lives on the stack, so it is freed as soon as exec returns and the function ends.
    Tform3 w(tables.grupos(), search, parent);
    keepAboveStayOnTopWindows(&w);
    w.exec();
}

} // namespace zarnel
