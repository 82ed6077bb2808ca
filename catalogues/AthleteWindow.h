#pragma once
// "Cadastro de Avaliados": the athletes catalogue.
#include "CatalogueWindow.h"

namespace zarnel {

class EvaluationTables;

class Tform4 : public CatalogueWindow {
    Q_OBJECT
public:
    Tform4(Table& avaliados, SearchState& search, QWidget* parent = nullptr);
};

// Opens the window modally over the main window's tables and frees it.
void openAthleteCatalogue(EvaluationTables& tables, SearchState& search, QWidget* parent);

} // namespace zarnel
