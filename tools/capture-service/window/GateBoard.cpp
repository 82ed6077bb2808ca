/*
 * A horizontal row of tiles, one per gate. Each tile is a frame holding the gate's name, its
 * distance, a large time label and a note label. setGates deletes the old tiles, builds new ones
 * from the layout's distances, and clears them. The other calls only change label texts and the
 * frame's style sheet, and each one ignores a gate index outside the tiles. The three style sheets
 * mark a tile as waiting, fired or missing, and times show in seconds with a decimal comma.
 */
#include "GateBoard.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarnel::service {

namespace {
// The selector needs the object name "tile", which setGates gives each frame. QLabel is also a
// QFrame, but the labels carry no such name, so the border and background reach only the tile
// frame.
const QString kWaiting = QStringLiteral("QFrame#tile { background: #f4f4f4; border: 1px solid #b0b0b0; border-radius: 6px; }");
const QString kFired = QStringLiteral("QFrame#tile { background: #e3f4e3; border: 2px solid #2e8b2e; border-radius: 6px; }");
const QString kMissing = QStringLiteral("QFrame#tile { background: #fbe2e2; border: 2px solid #c62828; border-radius: 6px; }");
} // namespace

GateBoard::GateBoard(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
}

QString GateBoard::seconds(qint64 ms)
{
    // Three decimals, a comma as separator, then the unit: 1890 ms gives "1,890 s" and 0 gives
    // "0,000 s".
    return QString::number(double(ms) / 1000.0, 'f', 3).replace(u'.', u',') + QStringLiteral(" s");
}

void GateBoard::setGates(const GateLayout& layout)
{
    // The cast relies on the layout being the QHBoxLayout made in the constructor.
    auto* row = static_cast<QHBoxLayout*>(this->layout());
    // Deleting a frame also deletes its child labels and takes it out of the layout, so no stale
    // tile remains once tiles_ is cleared.
    for (const Tile& t : tiles_)
        delete t.frame;
    tiles_.clear();
    for (int g = 0; g < layout.gates(); ++g) {
        Tile t;
        t.frame = new QFrame(this);
        t.frame->setObjectName(QStringLiteral("tile"));
        // Every tile the same width, whatever its text.
        t.frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* box = new QVBoxLayout(t.frame);
        auto* name = new QLabel(QStringLiteral("Fotocélula %1").arg(g + 1), t.frame);
        // distances.at(g) requires at least as many distances as layout.gates().
        auto* metres = new QLabel(QStringLiteral("%1 m").arg(layout.distances.at(g)), t.frame);
        t.time = new QLabel(t.frame);
        t.split = new QLabel(t.frame);
        QFont big = t.time->font();
        big.setPointSizeF(big.pointSizeF() * 2.2);
        big.setBold(true);
        t.time->setFont(big);
        for (QLabel* l : {name, metres, t.time, t.split})
            l->setAlignment(Qt::AlignCenter);
        box->addWidget(name);
        box->addWidget(metres);
        box->addWidget(t.time);
        box->addWidget(t.split);
        row->addWidget(t.frame, 1);
        tiles_.append(t);
    }
    clearTimes();
}

void GateBoard::paintTile(int gate, const QString& style)
{
    // A gate index out of range is ignored here, just as in every public call that takes one.
    if (gate >= 0 && gate < tiles_.size())
        tiles_[gate].frame->setStyleSheet(style);
}

void GateBoard::clearTimes()
{
    for (int g = 0; g < tiles_.size(); ++g) {
        tiles_[g].time->setText(QStringLiteral("—"));
        tiles_[g].split->setText(QString());
        paintTile(g, kWaiting);
    }
}

void GateBoard::markStarted()
{
    clearTimes();
    // With no gates there is no first tile to mark.
    if (tiles_.isEmpty())
        return;
    // The first gate is where the clock starts, so it shows zero and "partida" in place of a
    // split.
    tiles_[0].time->setText(seconds(0));
    tiles_[0].split->setText(QStringLiteral("partida"));
    paintTile(0, kFired);
}

void GateBoard::setGateTime(int gate, qint64 fromStartMs, qint64 splitMs)
{
    if (gate < 0 || gate >= tiles_.size())
        return;
    tiles_[gate].time->setText(seconds(fromStartMs));
    tiles_[gate].split->setText(QStringLiteral("parcial ") + seconds(splitMs));
    paintTile(gate, kFired);
}

void GateBoard::markMissing(int gate)
{
    if (gate < 0 || gate >= tiles_.size())
        return;
    tiles_[gate].time->setText(QStringLiteral("—"));
    tiles_[gate].split->setText(QStringLiteral("não disparou"));
    paintTile(gate, kMissing);
}

QString GateBoard::timeText(int gate) const
{
    return gate >= 0 && gate < tiles_.size() ? tiles_[gate].time->text() : QString();
}

QString GateBoard::noteText(int gate) const
{
    return gate >= 0 && gate < tiles_.size() ? tiles_[gate].split->text() : QString();
}

} // namespace zarnel::service
