/*
 * Checks and formats gate layouts: parseNumberList turns operator text into integers, problem()
 * says why a layout cannot time a test, and gateName and listText format gates and lists for
 * display.
 */
#include "GateLayout.h"
#include <QStringList>

namespace zarnel::service {

namespace {
// Sensor numbers and split metres are single bytes in the message.
constexpr int kMaxSplitMetres = 255;
constexpr int kMaxGates = 64;
} // namespace

std::optional<QList<int>> parseNumberList(const QString& text, QString* error)
{
    QList<int> out;
    // Each comma-separated part must be a whole non-negative number; an empty part, as in "0,,10",
    // a trailing comma or wholly empty text fails with the missing-number reason. Order is not
    // checked here but in problem().
    const QStringList parts = text.split(u',');
    for (const QString& raw : parts) {
        const QString p = raw.trimmed();
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0) {
            if (error)
                *error = p.isEmpty() ? QStringLiteral("falta um número na lista \"%1\"").arg(text.trimmed())
                                     : QStringLiteral("\"%1\" não é um número inteiro não negativo").arg(p);
            return std::nullopt;
        }
        out << v;
    }
    return out;
}

QString GateLayout::listText(const QList<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QStringLiteral(", "));
}

QString GateLayout::problem(bool withTerminals) const
{
    if (gates() < 2)
        return QStringLiteral("são necessárias ao menos duas fotocélulas");
    if (gates() > kMaxGates)
        return QStringLiteral("no máximo %1 fotocélulas").arg(kMaxGates);
    // Each split must be 1 to 255 m: distances 0, 10, 10 fail at the zero split, and 0, 300 fail
    // at the 300 m one.
    for (int g = 1; g < gates(); ++g) {
        const int m = splitMetres(g);
        if (m <= 0)
            return QStringLiteral("as distâncias devem crescer: %1 m depois de %2 m")
                .arg(distances.at(g)).arg(distances.at(g - 1));
        if (m > kMaxSplitMetres)
            return QStringLiteral("uma parcial tem no máximo %1 m (de %2 m a %3 m)")
                .arg(kMaxSplitMetres).arg(distances.at(g - 1)).arg(distances.at(g));
    }
    if (withTerminals) {
        if (terminals.size() != distances.size())
            return QStringLiteral("são %1 distâncias e %2 terminais: um terminal por fotocélula")
                .arg(distances.size()).arg(terminals.size());
        for (int i = 0; i < terminals.size(); ++i) {
            if (terminals.at(i) > 63)
                return QStringLiteral("o terminal %1 não existe (0 a 63)").arg(terminals.at(i));
            // indexOf finds the first occurrence, so terminals 3, 5, 3 fail at index 2.
            if (terminals.indexOf(terminals.at(i)) != i)
                return QStringLiteral("o terminal %1 aparece duas vezes").arg(terminals.at(i));
        }
    }
    return {};
}

QString gateName(const GateLayout& layout, int gate)
{
    // gate is zero-based but shown from 1; an index outside the layout shows "?" for the metres.
    const QString metres = gate >= 0 && gate < layout.gates() ? QString::number(layout.distances.at(gate)) : QStringLiteral("?");
    return QStringLiteral("fotocélula %1 (%2 m)").arg(gate + 1).arg(metres);
}

} // namespace zarnel::service
