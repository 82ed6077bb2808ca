/*
 * Names one row for messages by its table's name. The phrase is built from the first and second
 * key values, and the feminine flag is set for maval and saval. The three message builders place
 * that name before a participle of the matching gender.
 */
#include "RowNames.h"

namespace zarnel {

RowName rowName(const TableDef& def, const QVariantList& key)
{
    // QVariantList::value gives an invalid QVariant past the end, so missing key parts become
    // empty strings.
    const QString first = key.value(0).toString();
    const QString second = key.value(1).toString();
    if (def.name == QLatin1String("maval"))
        return {QStringLiteral("A avaliação %1").arg(first), true};
    // saval's key is (Avaliacao, Sequencia), so the key {105, 3} gives "A parcial 3 da avaliação
    // 105".
    if (def.name == QLatin1String("saval"))
        return {QStringLiteral("A parcial %1 da avaliação %2").arg(second, first), true};
    if (def.name == QLatin1String("avaliados"))
        return {QStringLiteral("O avaliado %1").arg(first), false};
    if (def.name == QLatin1String("grupos"))
        return {QStringLiteral("O grupo %1").arg(first), false};
    if (def.name == QLatin1String("protocolos"))
        return {QStringLiteral("O protocolo %1").arg(first), false};
    // Any other table name, matched exactly, falls here; an empty key shows "?", as in "O registro
    // ? da tabela x".
    return {QStringLiteral("O registro %1 da tabela %2").arg(key.isEmpty() ? QStringLiteral("?") : first, def.name), false};
}

QString rowGoneOnWriteText(const TableDef& def, const QVariantList& key)
{
    const RowName n = rowName(def, key);
    return QStringLiteral("%1 foi %2 por outro programa; a alteração não foi gravada.")
        .arg(n.text, n.feminine ? QStringLiteral("excluída") : QStringLiteral("excluído"));
}

QString rowGoneOnDeleteText(const TableDef& def, const QVariantList& key)
{
    const RowName n = rowName(def, key);
    return QStringLiteral("%1 já tinha sido %2 por outro programa.")
        .arg(n.text, n.feminine ? QStringLiteral("excluída") : QStringLiteral("excluído"));
}

QString rowReplacedText(const TableDef& def, const QVariantList& key, bool deleting)
{
    const RowName n = rowName(def, key);
    // The closing clause depends on whether the write refused was a delete or a change.
    return QStringLiteral("%1 foi %2 por outro programa; %3")
        .arg(n.text, n.feminine ? QStringLiteral("substituída") : QStringLiteral("substituído"),
             deleting ? QStringLiteral("nada foi excluído.") : QStringLiteral("a alteração não foi gravada."));
}

} // namespace zarnel
