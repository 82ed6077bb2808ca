#pragma once
// The gates of the layout side by side, each with its distance and, once
// it fires, its time from the start in large type and its split below.
#include "engine/GateLayout.h"
#include <QWidget>

class QLabel;
class QFrame;

namespace zarnel::service {

class GateBoard : public QWidget {
    Q_OBJECT
public:
    explicit GateBoard(QWidget* parent = nullptr);

    void setGates(const GateLayout& layout);
    // Every time cleared.
    void clearTimes();
    void markStarted();
    void setGateTime(int gate, qint64 fromStartMs, qint64 splitMs);
    // The first gate that did not fire.
    void markMissing(int gate);

    // The large time text of a gate ("1,890 s") and the note below it
    // ("parcial 1,210 s", "não disparou"), for tests.
    QString timeText(int gate) const;
    QString noteText(int gate) const;

    // "1,890 s"
    static QString seconds(qint64 ms);

private:
    struct Tile {
        QFrame* frame = nullptr;
        QLabel* time = nullptr;
        QLabel* split = nullptr;
    };
    void paintTile(int gate, const QString& style);

    QList<Tile> tiles_;
};

} // namespace zarnel::service
