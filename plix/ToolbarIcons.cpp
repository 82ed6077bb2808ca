/*
 * Paints each toolbar picture with QPainter into a transparent 32-by-32 pixmap and packs two such
 * pixmaps into one QIcon, at device pixel ratio 1 and 2. toolbarIcon is the only entry point: it
 * prepares the pixmap and an antialiased painter, then hands the painter to draw. draw picks the
 * picture from the enum and builds it from small helpers for a person, a sheet of paper, a grid
 * and a curve. All coordinates are in the 32-unit logical square, so the 2x pixmap gets the same
 * drawing at twice the pixels.
 */
#include "ToolbarIcons.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zarnel {

namespace {

// Logical side of every picture; every coordinate in draw assumes a 0..32 square.
constexpr int Size = 32;
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Red(200, 0, 0);
const QColor Paper(255, 255, 240);

// A head-and-shoulders figure placed around 'at': the head circle is centred 7*scale above the
// point, and the body is two quadratic arcs from shoulder height (-2*scale) down to 9*scale. At
// scale 1.0 the figure is 14 units wide and 20 tall, from -11 to 9.
void person(QPainter& p, QPointF at, double scale, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at + QPointF(0, -7 * scale), 4 * scale, 4 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-7 * scale, 9 * scale));
    body.quadTo(at + QPointF(-7 * scale, -2 * scale), at + QPointF(0, -2 * scale));
    body.quadTo(at + QPointF(7 * scale, -2 * scale), at + QPointF(7 * scale, 9 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

// A sheet of paper with a 1-unit black border; anything painted afterwards covers its fill.
void sheet(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Paper);
    p.drawRect(r);
}

// A table drawn over a sheet. The header band is one row tall and inset by half a unit so the
// border stays visible. cols-1 vertical and rows-1 horizontal grey lines then split the sheet
// evenly; for Spreadsheet's 26x22 rectangle with 5 rows, each row is 4.4 units high.
void grid(QPainter& p, const QRectF& r, int cols, int rows, const QColor& head)
{
    sheet(p, r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() / rows), head);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int c = 1; c < cols; ++c) {
        const double x = r.left() + r.width() * c / cols;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (int i = 1; i < rows; ++i) {
        const double y = r.top() + r.height() * i / rows;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

// Axes run along the left and bottom edges, then a thick round-capped polyline passes through five
// points given as fractions of the rectangle's width and height.
void curve(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(r.bottomLeft(), r.topLeft());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double w = r.width(), h = r.height();
    // The last point sits at 0.85 of the height, just below the 0.9 before it, so the curve rises
    // steeply, peaks and dips slightly at the end.
    const QPointF pts[] = {r.bottomLeft(), r.bottomLeft() + QPointF(w * 0.2, -h * 0.55),
                           r.bottomLeft() + QPointF(w * 0.45, -h * 0.8), r.bottomLeft() + QPointF(w * 0.7, -h * 0.9),
                           r.bottomLeft() + QPointF(w * 0.95, -h * 0.85)};
    p.drawPolyline(pts, 5);
}

// Each call gets a fresh painter from toolbarIcon, so a case starts from QPainter's default pen
// and brush and sets only what it needs.
void draw(QPainter& p, ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::Athletes:
        // Two overlapping figures; the second is lower right and drawn later, so it sits in front.
        person(p, {12, 15}, 1.0, Navy);
        person(p, {21, 18}, 1.0, QColor(30, 90, 200));
        break;
    case ToolbarPicture::Groups:
        person(p, {8, 14}, 0.8, Navy);
        person(p, {16, 12}, 0.8, QColor(30, 90, 200));
        person(p, {24, 14}, 0.8, Navy);
        // A green rounded outline under the three figures; NoBrush is set because person left the
        // brush filled.
        p.setPen(QPen(Green, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2, 24, 28, 5), 2, 2);
        break;
    case ToolbarPicture::Protocols: {
        sheet(p, QRectF(6, 3, 20, 26));
        p.setPen(QPen(Navy, 2));
        // Four navy lines at y 9, 14, 19 and 24, followed by a short red stroke over the start of
        // the first line.
        for (int y = 9; y <= 24; y += 5)
            p.drawLine(10, y, 22, y);
        p.setPen(QPen(Red, 2));
        p.drawLine(10, 9, 12, 9);
        break;
    }
    case ToolbarPicture::LiveGraph:
        p.fillRect(QRectF(3, 3, 26, 26), Qt::white);
        p.setPen(QPen(Navy, 1));
        p.drawRect(QRectF(3, 3, 26, 26));
        curve(p, QRectF(7, 8, 19, 17), Green);
        break;
    case ToolbarPicture::Spreadsheet:
        // Three columns and five rows, with the top row tinted as the header.
        grid(p, QRectF(3, 5, 26, 22), 3, 5, QColor(170, 200, 255));
        break;
    case ToolbarPicture::PerAthlete:
        // A smaller two-column grid shifted right, with a figure drawn afterwards over its left
        // edge.
        grid(p, QRectF(9, 7, 20, 20), 2, 4, QColor(170, 230, 170));
        person(p, {9, 16}, 0.8, Navy);
        break;
    case ToolbarPicture::Reports: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 200, 200));
        // A grey body with one sheet above it and one below, two navy lines on the lower sheet and
        // a small green dot at the body's right.
        p.drawRoundedRect(QRectF(3, 13, 26, 11), 2, 2);
        sheet(p, QRectF(9, 3, 14, 12));
        sheet(p, QRectF(9, 20, 14, 9));
        p.setPen(QPen(Navy, 1));
        p.drawLine(11, 23, 21, 23);
        p.drawLine(11, 26, 19, 26);
        p.setBrush(Green);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
        break;
    }
    case ToolbarPicture::Capture: {
        // A photocell gate with its beam across the lane.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        // Two dark posts, each 4 units wide, at x 4..8 and 24..28; the red dashed beam spans the
        // 16-unit gap between their inner edges, and a red dot sits on the left post.
        p.drawRect(QRectF(4, 6, 4, 22));
        p.drawRect(QRectF(24, 6, 4, 22));
        p.setPen(QPen(Red, 2, Qt::DashLine));
        p.drawLine(8, 12, 24, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        break;
    }
    case ToolbarPicture::Exit: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(150, 100, 50));
        // A brown rectangle 14 units wide, with a red arrow whose shaft starts inside it and whose
        // head points right at x 29.
        p.drawRect(QRectF(6, 3, 14, 26));
        p.setPen(QPen(Red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(16, 16, 29, 16);
        p.drawLine(24, 11, 29, 16);
        p.drawLine(24, 21, 29, 16);
        break;
    }
    case ToolbarPicture::Program:
        // Unlike the other pictures, this one fills the whole 32 square in pale yellow and leaves
        // no transparent margin.
        p.fillRect(QRectF(0, 0, 32, 32), QColor(255, 255, 191));
        curve(p, QRectF(4, 5, 24, 22), Green);
        break;
    }
}

} // namespace

QIcon toolbarIcon(ToolbarPicture picture)
{
    QIcon icon;
    // One pixmap per device pixel ratio. setDevicePixelRatio makes the 64-pixel pixmap report a
    // 32-unit size, so the painter scales draw's coordinates and the icon can pick the sharper
    // pixmap on high-density screens.
    for (int scale : {1, 2}) {
        QPixmap pm(Size * scale, Size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, picture);
        // The painter is ended before addPixmap, so painting on the pixmap is finished when the
        // icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace zarnel
