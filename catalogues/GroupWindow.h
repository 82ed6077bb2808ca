#pragma once
// "Cadastro de Grupos": the groups catalogue.
#include "CatalogueWindow.h"

namespace zarnel {

class EvaluationTables;

class Tform3 : public CatalogueWindow {
    Q_OBJECT
public:
    Tform3(Table& grupos, SearchState& search, QWidget* parent = nullptr);
};

// Opens the window modally over the main window's tables and frees it.
void openGroupCatalogue(EvaluationTables& tables, SearchState& search, QWidget* parent);

} // namespace zarnel
