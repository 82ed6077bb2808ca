#pragma once
#include "data/Table.h"
#include <optional>
// editar: the metres of a split captured with 0 metres, entered later, and
// every figure of the evaluation's splits and its aggregates recomputed, all
// in one transaction.
#include <QList>
#include <QString>

class QWidget;

namespace zarnel {

class Table;

// Whether Enter on saval's current row asks for metres: its Metros is 0 and
// it is not the reaction row.
bool splitWantsMetres(const Table& saval);

// "Medida da parcial": asks until the answer is a whole number above 0
// (cancelling asks again).
int askSplitMetres(QWidget* parent);

// A failed division of the walk, shown with the caption "Erro" and OK.
struct SplitMessage {
    QString caption, text;
};

// Stores metres on saval's current row, recomputes every split of the
// current evaluation and then its aggregates, in one transaction; returns the
// messages of failed divisions in order (the aggregates' own last), for the
// caller to show once the store is written. Rows are first of their run
// when Npontos is below 1. Throws DatasetError (nothing changed) when the
// store refuses the write, RowGoneError or RowReplacedError when the
// evaluation seen (the current one when none is given) was deleted or
// replaced by another program.
QList<SplitMessage> storeSplitMetres(Table& maval, Table& saval, int metres,
                                     std::optional<Table::SeenRow> seen = std::nullopt);

// The key handler: asks, stores and shows the messages. True when the
// split was changed.
bool editar(Table& maval, Table& saval, QWidget* parent);

} // namespace zarnel
