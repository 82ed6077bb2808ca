#pragma once
// How messages name one row of a table ("A avaliação 105", "O avaliado 3"),
// and the texts said when another program deleted a row being written.
#include "FieldDef.h"
#include <QVariantList>

namespace zarnel {

struct RowName {
    QString text;          // "A avaliação 105"
    bool feminine = false; // for the participle that follows
};

RowName rowName(const TableDef& def, const QVariantList& key);

// "A avaliação 105 foi excluída por outro programa; a alteração não foi gravada."
QString rowGoneOnWriteText(const TableDef& def, const QVariantList& key);
// "A avaliação 105 já tinha sido excluída por outro programa."
QString rowGoneOnDeleteText(const TableDef& def, const QVariantList& key);

// Another program deleted the row and stored another under its key:
// "A avaliação 20002 foi substituída por outro programa; nada foi excluído."
// (deleting) or "...; a alteração não foi gravada."
QString rowReplacedText(const TableDef& def, const QVariantList& key, bool deleting);

} // namespace zarnel
