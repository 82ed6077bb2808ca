/*
 * Builds the athletes catalogue from a layout that supplies its caption, size, columns and
 * record-dialog captions. openAthleteCatalogue builds the window on the stack over the avaliados
 * table, keeps it above stay-on-top windows and runs it modally; the window is freed when the call
 * returns.
 */
#include "AthleteWindow.h"
#include "data/EvaluationTables.h"
#include "common/WindowStacking.h"

namespace zarnel {

namespace {
CatalogueLayout athleteLayout()
{
    CatalogueLayout l;
    l.caption = QStringLiteral("Cadastro de Avaliados");
    l.clientSize = QSize(659, 271);
    // Sexo is not shown.
    l.columns = {QStringLiteral("Avaliado"),   QStringLiteral("Nome"),       QStringLiteral("Apelido"),
                 QStringLiteral("Nascimento"), QStringLiteral("Idade"),      QStringLiteral("Modalidade"),
                 QStringLiteral("Posicao"),    QStringLiteral("Observacao")};
    // Only Posicao gets a title of its own. Every other column keeps what setColumnNames gives it.
    l.titles = {{QStringLiteral("Posicao"), QStringLiteral("Posição")}};
    l.insertCaption = QStringLiteral("Novo Avaliado");
    l.editCaption = QStringLiteral("Alterar Avaliado");
    return l;
}
} // namespace

Tform4::Tform4(Table& avaliados, SearchState& search, QWidget* parent)
    : CatalogueWindow(avaliados, search, athleteLayout(), parent)
{
    setObjectName(QStringLiteral("form4"));
}

void openAthleteCatalogue(EvaluationTables& tables, SearchState& search, QWidget* parent)
{
    Tform4 w(tables.avaliados(), search, parent);
    keepAboveStayOnTopWindows(&w);
    w.exec();
}

} // namespace zarnel
