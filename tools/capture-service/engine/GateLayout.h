#pragma once
// Where the gates stand: their distances from the start in running order
// and, for the controller, the terminal at each gate.
#include <QList>
#include <QString>
#include <optional>

namespace zarnel::service {

struct GateLayout {
    QList<int> distances; // metres from the start, one per gate
    QList<int> terminals; // the controller's terminal at each gate (empty for the timer)

    int gates() const { return int(distances.size()); }
    int intervals() const { return gates() - 1; }
    // Metres of the split that ends at gate g (g >= 1).
    int splitMetres(int g) const { return distances.at(g) - distances.at(g - 1); }
    // The gate of a terminal; -1 when it stands at none.
    int gateOfTerminal(int terminal) const { return int(terminals.indexOf(terminal)); }

    // Why the layout cannot time a test; empty when it can.
    QString problem(bool withTerminals) const;
    // "0, 10, 20, 30, 40"
    static QString listText(const QList<int>& values);
};

// Parses "0,10,20" (spaces allowed); nullopt with a Portuguese reason.
std::optional<QList<int>> parseNumberList(const QString& text, QString* error = nullptr);

// A gate as the operator reads it: "fotocélula 3 (20 m)".
QString gateName(const GateLayout& layout, int gate);

} // namespace zarnel::service
