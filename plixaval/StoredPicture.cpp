/*
 * Paints the picture of the idle graph area in code: a gradient sky, a red running lane in
 * perspective with a white centre line and four pairs of yellow gate posts joined by dashed red
 * beams, a green speed curve rising to a plateau and two centred lines of text. The result is
 * reduced to an 8-bit indexed image.
 */
#include "StoredPicture.h"
#include "charts/ChartCanvas.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zarnel {

QImage storedPicture()
{
    constexpr int W = 639;
    constexpr int H = 461;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(0, 0, 128));
    sky.setColorAt(1, QColor(70, 110, 190));
    p.fillRect(img.rect(), sky);

    // A running lane in perspective with its photocell gates.
    const QPolygonF lane({QPointF(250, 250), QPointF(390, 250), QPointF(610, H), QPointF(30, H)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(178, 64, 40));
    p.drawPolygon(lane);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(QPointF(320, 252), QPointF(320, H));
    for (int i = 0; i < 4; ++i) {
        // Gate i sits at t = (i+1)/5 down the lane, 0.2 to 0.8; its posts stand 14 px outside the
        // lane edges, grow taller and thicker toward the viewer, and carry the beam at 80% of
        // their height.
        const double t = (i + 1) / 5.0;
        const double y = 250 + t * (H - 250);
        const double left = 250 - t * 220 - 14;
        const double right = 390 + t * 220 + 14;
        const double h = 30 + t * 70;
        p.setPen(QPen(QColor(255, 255, 0), 2 + t * 4));
        p.drawLine(QPointF(left, y), QPointF(left, y - h));
        p.drawLine(QPointF(right, y), QPointF(right, y - h));
        p.setPen(QPen(QColor(255, 0, 0), 1 + t * 2, Qt::DashLine));
        p.drawLine(QPointF(left, y - h * 0.8), QPointF(right, y - h * 0.8));
    }

    // A speed curve rising to its plateau, as the graph will show.
    QPainterPath curve;
    curve.moveTo(40, 215);
    for (int x = 40; x <= 600; x += 8) {
        // v rises from 0 at x = 40 toward 1, so the line climbs from y = 215 toward 95; at x = 160
        // v is about 0.63 and y about 139.
        const double v = 1.0 - std::exp(-(x - 40) / 120.0);
        curve.lineTo(x, 215 - v * 120);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 255, 0), 4));
    p.drawPath(curve);

    QFont title = chartFont(QStringLiteral("arial"), 28, true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 20, W, 50), Qt::AlignHCenter, QStringLiteral("Planilha do Avaliado"));
    p.setFont(chartFont(QStringLiteral("arial"), 12));
    p.drawText(QRect(0, 70, W, 30), Qt::AlignHCenter,
               QStringLiteral("Selecione uma ou mais avaliações para ver o gráfico"));
    p.end();
    return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace zarnel
