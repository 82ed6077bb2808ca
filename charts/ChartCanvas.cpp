/*
 * Draws line charts into a white RGB32 QImage, in a Window or Viewer variant. Callers set margins,
 * colours, title, axis names and ranges. DrawFrame then paints the background, border, grid, tick
 * labels and title, and DrawSegment and DrawTag add data lines and labelled boxes. Coordinates go
 * through ToPixel, which leaves its result in s_.PixelX and s_.PixelY for the caller to read at
 * once. Each drawing step records what it drew and increments generation_.
 */
#include "ChartCanvas.h"
#include "common/FontNames.h"
#include "common/TextFormats.h"
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace zarnel {

namespace {

constexpr int PlotInset = 40;     // gap between the bitmap edge and the plot area
constexpr int TickOverhang = 3;   // grid lines reach this far past the axes
constexpr int LabelGap = 5;       // tick labels stand this far from the axes
constexpr int TitleTop = 3;
constexpr int WindowClientWidth = 622;
constexpr int DotsPerMeter96 = 3780; // 96 dpi, the resolution chart fonts are sized for

// Pixel positions stay far inside int even for absurd data values.
int roundPixel(double v)
{
    // Clamping to plus or minus a million, and turning NaN or infinity into 0, keeps the int
    // conversion in range.
    constexpr double limit = 1e6;
    if (!std::isfinite(v))
        return 0;
    return int(roundHalfEven(std::fmax(-limit, std::fmin(limit, v))));
}

} // namespace

QString chartFontFamily(const QString& requested)
{
    return platformFontFamily(requested);
}

QFont chartFont(const QString& requested, int points, bool bold)
{
    QFont f(chartFontFamily(requested));
    // Points at 96 dpi, rounded like the classic MulDiv(points, 96, 72).
    f.setPixelSize((points * 96 + 36) / 72);
    f.setBold(bold);
    f.setStyleHint(f.family() == QLatin1String("Liberation Mono") ? QFont::TypeWriter : QFont::SansSerif);
    return f;
}

ChartCanvas::ChartCanvas() : ChartCanvas(WindowWidth, WindowHeight, ChartVariant::Window) {}

ChartCanvas::ChartCanvas(int width, int height, ChartVariant variant)
    : variant_(variant), fullHeight_(height), titleCentreWidth_(WindowClientWidth),
      font_(chartFont(QStringLiteral("courier new"), 8))
{
    resizeBitmap(width, height);
}

void ChartCanvas::resizeBitmap(int w, int h)
{
    if (!bitmap_.isNull() && bitmap_.width() == w && bitmap_.height() == h)
        return;
    QImage img(w, h, QImage::Format_RGB32);
    // If the image cannot be allocated, bitmap_ becomes null and the old content is dropped.
    if (img.isNull()) {
        bitmap_ = QImage();
        return;
    }
    img.setDotsPerMeterX(DotsPerMeter96);
    img.setDotsPerMeterY(DotsPerMeter96);
    img.fill(Qt::white);
    if (!bitmap_.isNull()) {
        // Resizing keeps what overlaps, as a bitmap does.
        QPainter p(&img);
        p.drawImage(0, 0, bitmap_);
    }
    bitmap_ = std::move(img);
    ++generation_;
}

void ChartCanvas::applyXScale()
{
    const double span = std::fabs(double(s_.XMax) - double(s_.XMin));
    // Gives pixels per data unit across the plot area; a zero span divides by 1. Width 622,
    // LeftMargin 20 and range 0 to 100 give (622 - 80 - 20) / 100 = 5.22. The margin is read here,
    // so SetMargins has to come first.
    s_.XScale = float((width() - 2 * PlotInset - s_.LeftMargin) / (span > 0 ? span : 1.0));
}

void ChartCanvas::applyYScale()
{
    const double span = std::fabs(double(s_.YMax) - double(s_.YMin));
    s_.YScale = float((height() - 2 * PlotInset - s_.BottomMargin) / (span > 0 ? span : 1.0));
}

void ChartCanvas::SetXRange(float minimum, float maximum)
{
    const AxisRange r = computeXRange(minimum, maximum, variant_);
    s_.XMin = r.min;
    s_.XMax = r.max;
    s_.XStep = r.step;
    applyXScale();
}

void ChartCanvas::SetYRange(float minimum, float maximum)
{
    // Window charts choose the banner or full height before applyYScale reads height(), so the
    // scale fits the new bitmap.
    if (variant_ == ChartVariant::Window) {
        bannerShown_ = !bannerText_.isEmpty();
        resizeBitmap(width(), bannerShown_ ? WindowBannerHeight : fullHeight_);
    }
    const AxisRange r = computeYRange(minimum, maximum);
    s_.YMin = r.min;
    s_.YMax = r.max;
    s_.YStep = r.step;
    applyYScale();
}

void ChartCanvas::SetMargins(int left, int bottom)
{
    s_.LeftMargin = left;
    s_.BottomMargin = bottom;
}

void ChartCanvas::SetColors(const QColor& pen, const QColor& back)
{
    s_.PenColor = pen;
    s_.BackColor = back;
    // The working colours change at once too, so drawing before the next DrawFrame already uses
    // them.
    brushColor_ = back;
    penColor_ = pen;
}

void ChartCanvas::SetTitle(const QString& text) { s_.Title = text; }

void ChartCanvas::SetAxisNames(const QString& horizontal, const QString& vertical)
{
    s_.XAxisName = horizontal;
    s_.YAxisName = vertical;
}

void ChartCanvas::ToPixel(float dx, float dy)
{
    // The product of two floats is exact in double, so rounding sees the true value.
    s_.PixelX = roundPixel(double(dx) * double(s_.XScale)) + s_.LeftMargin + PlotInset;
    // Pixel rows grow downward, so the data offset is subtracted from the plot's bottom edge.
    // Height 400, BottomMargin 10, dy 5 and YScale 4 give 400 - 40 - 10 - 20 = 330.
    s_.PixelY = height() - PlotInset - s_.BottomMargin - roundPixel(double(dy) * double(s_.YScale));
}

int ChartCanvas::pixelX(float x)
{
    // pixelX and pixelY both overwrite PixelX and PixelY; each returns only its own coordinate.
    ToPixel(x - s_.XMin, 0);
    return s_.PixelX;
}

int ChartCanvas::pixelY(float y)
{
    ToPixel(0, y - s_.YMin);
    return s_.PixelY;
}

QPointF ChartCanvas::dataAt(double px, double py) const
{
    const double x = (px - (s_.LeftMargin + PlotInset)) / double(s_.XScale) + s_.XMin;
    const double y = (height() - PlotInset - s_.BottomMargin - py) / double(s_.YScale) + s_.YMin;
    return {x, y};
}

QString ChartCanvas::readout(double px, double py) const
{
    const QPointF d = dataAt(px, py);
    return formatPrintf(QStringLiteral("[X: %6.2f][Y: %6.2f]"), {d.x(), d.y()});
}

int ChartCanvas::textWidth(const QString& text) const
{
    return QFontMetrics(font_, &bitmap_).horizontalAdvance(text);
}

int ChartCanvas::textHeight(const QString& text) const
{
    Q_UNUSED(text);
    return QFontMetrics(font_, &bitmap_).height();
}

void ChartCanvas::textOut(QPainter& p, int x, int y, const QString& text)
{
    const QFontMetrics fm(font_, &bitmap_);
    // The text cell is filled with the brush colour first, so a label hides the grid lines under
    // it. (x, y) is the top-left, hence the baseline at y + ascent.
    p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), brushColor_);
    p.setFont(font_);
    p.setPen(fontColor_);
    p.drawText(QPoint(x, y + fm.ascent()), text);
    texts_.push_back({QPoint(x, y), text});
}

void ChartCanvas::line(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.setPen(QPen(penColor_, 1, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(x1, y1, x2, y2);
}

void ChartCanvas::DrawFrame()
{
    if (!isValid())
        return;
    // A frame starts the chart over, so the records of earlier drawing are dropped.
    segments_.clear();
    tags_.clear();
    texts_.clear();
    ++generation_;
    QPainter p(&bitmap_);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = width();
    const int h = height();
    if (variant_ == ChartVariant::Viewer)
        fontColor_ = Qt::black;

    // Background and border.
    brushColor_ = s_.BackColor;
    p.fillRect(bitmap_.rect(), brushColor_);
    penColor_ = QColor(0, 0, 255);
    line(p, 0, 0, w - 1, 0);
    line(p, w - 1, 0, w - 1, h - 1);
    line(p, w - 1, h - 1, 0, h - 1);
    line(p, 0, h - 1, 0, 0);

    penColor_ = Qt::black;
    // The X axis and its labels sit at data value 0, not at YMin.
    const int zeroY = pixelY(0);
    const int topY = pixelY(s_.YMax);
    const int bottomY = pixelY(s_.YMin);
    const int axisX = pixelX(s_.XMin);

    // Horizontal ticks with their grid lines and labels.
    int lastTickX = axisX;
    float v = s_.XMin;
    // At least one tick is drawn, from XMin by XStep while not past XMax. For example, 0 to 10 by
    // 2 gives ticks at 0, 2, 4, 6, 8 and 10.
    do {
        const int x = pixelX(v);
        line(p, x, topY, x, zeroY + TickOverhang);
        line(p, x, zeroY + TickOverhang, x, bottomY);
        const QString label = formatFixed(v, 5, 0).trimmed();
        textOut(p, x - textWidth(label) / 2, zeroY + LabelGap, label);
        lastTickX = x;
        v += float(s_.XStep);
    } while (v <= s_.XMax);

    const QString xName = QLatin1Char('(') + s_.XAxisName + QLatin1Char(')');
    // The axis name ends at the last tick, one text line below the tick labels.
    textOut(p, lastTickX - textWidth(xName), zeroY + LabelGap + textHeight(QStringLiteral("H")), xName);
    line(p, lastTickX, zeroY, axisX, zeroY);

    // Vertical ticks: one grid line and label per step, upward then downward.
    auto yTick = [&](float value) {
        const int y = pixelY(value);
        // Grid lines run from the last X tick to 3 pixels left of the Y axis. Labels end 5 pixels
        // left of the axis, with their bottom on the line.
        line(p, lastTickX, y, axisX - TickOverhang, y);
        const QString label = formatFixed(value, 5, 1).trimmed();
        textOut(p, axisX - LabelGap - textWidth(label), y - textHeight(label), label);
        return y;
    };
    int topTickY = zeroY;
    // Y ticks count from 0, not from YMin: upward to YMax here, then downward to YMin, so 0 is
    // drawn by both loops.
    v = 0;
    do {
        topTickY = yTick(v);
        v += float(s_.YStep);
    } while (v <= s_.YMax);

    const QString yName = QLatin1Char('(') + s_.YAxisName + QLatin1Char(')');
    textOut(p, axisX - textWidth(yName) / 2, topTickY - 2 * textHeight(yName), yName);
    line(p, axisX, topTickY, axisX, zeroY);

    int lowTickY = zeroY;
    v = 0;
    do {
        lowTickY = yTick(v);
        v -= float(s_.YStep);
    } while (v >= s_.YMin);
    line(p, axisX, lowTickY, axisX, zeroY);

    penColor_ = s_.PenColor;

    if (variant_ == ChartVariant::Window) {
        font_ = chartFont(QStringLiteral("arial"), 13, true);
        fontColor_ = QColor(255, 0, 0);
        textOut(p, (titleCentreWidth_ - textWidth(s_.Title)) / 2, TitleTop, s_.Title);
    }
    font_ = chartFont(QStringLiteral("courier new"), 8);
    fontColor_ = Qt::black;
}

void ChartCanvas::DrawSegment(float x1, float y1, float x2, float y2)
{
    if (!isValid())
        return;
    // The first endpoint is copied out because the second ToPixel overwrites PixelX and PixelY.
    ToPixel(x1 - s_.XMin, y1 - s_.YMin);
    const int px1 = s_.PixelX;
    const int py1 = s_.PixelY;
    ToPixel(x2 - s_.XMin, y2 - s_.YMin);
    QPainter p(&bitmap_);
    p.setRenderHint(QPainter::Antialiasing, false);
    line(p, px1, py1, s_.PixelX, s_.PixelY);
    segments_.push_back({x1, y1, x2, y2, penColor_});
    ++generation_;
}

void ChartCanvas::DrawTag(int x, int y, const QString& text)
{
    if (!isValid())
        return;
    QString t = text;
    // Viewer tags are padded on the left to six characters, so "ab" becomes four spaces followed
    // by "ab".
    if (variant_ == ChartVariant::Viewer && t.size() < 6)
        t = t.rightJustified(6, QLatin1Char(' '));
    // The box takes the pen colour and the text the background colour; the
    // font colour stays changed afterwards, as owners rely on.
    fontColor_ = brushColor_;
    brushColor_ = penColor_;
    const QRect box(x, y, textWidth(t) + 4, textHeight(t) + 4);
    {
        QPainter p(&bitmap_);
        p.fillRect(box, brushColor_);
        p.setClipRect(box);
        textOut(p, x + 2, y + 2, t);
    }
    tags_.push_back({x, y, t, brushColor_, fontColor_});
    brushColor_ = fontColor_;
    ++generation_;
}

} // namespace zarnel
