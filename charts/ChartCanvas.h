#pragma once
// The chart's drawing surface: chart state, coordinate mapping and the
// drawing operations, painting into an off-screen QImage. No window needed;
// the chart window and the athlete viewer show what it draws.
#include "ChartRanges.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

namespace zarnel {

// Font names the charts ask for, mapped to metric-compatible families.
QString chartFontFamily(const QString& requested); // "courier new" -> "Liberation Mono", ...
// A font of `points` points at the 96 dpi of the chart bitmap, sized in pixels
// so that text measures the same on every screen.
QFont chartFont(const QString& requested, int points, bool bold = false);

// The chart state, in the order the chart keeps it.
struct ChartState {
    float XMin = 0;
    float YMin = 0;
    float XMax = 1;
    float YMax = 1;
    int LeftMargin = 0;
    int BottomMargin = 0;
    float XScale = 1;
    float YScale = 1;
    QColor BackColor = Qt::white;
    QColor PenColor = Qt::black;
    QString XAxisName;
    QString YAxisName;
    int PixelX = 0;
    int PixelY = 0;
    int YStep = 1;
    int XStep = 1;
    QString Title;
};

// A line drawn by DrawSegment, kept in data units so owners and tests can
// tell what a chart shows without reading pixels.
struct DrawnSegment {
    float x1, y1, x2, y2;
    QColor color;
};

// A box drawn by DrawTag.
struct DrawnTag {
    int x, y;
    QString text;
    QColor boxColor;
    QColor textColor;
};

// A text written on the chart (labels, axis names, title, tag texts).
struct DrawnText {
    QPoint at; // top-left
    QString text;
};

class ChartCanvas {
public:
    // Bitmap size while the banner is hidden, and the height it shrinks to
    // while the banner shows (the chart window's image 601 x 467 / 411).
    static constexpr int WindowWidth = 601;
    static constexpr int WindowHeight = 467;
    static constexpr int WindowBannerHeight = 411;

    // A chart-window canvas: 601 x 467, banner rule on.
    ChartCanvas();
    // A canvas of a fixed size; the viewer variant has no banner and no title.
    ChartCanvas(int width, int height, ChartVariant variant);

    bool isValid() const { return !bitmap_.isNull(); }
    ChartVariant variant() const { return variant_; }
    const ChartState& state() const { return s_; }
    const QImage& bitmap() const { return bitmap_; } // the ChartBitmap
    int width() const { return bitmap_.width(); }
    int height() const { return bitmap_.height(); }
    // Bumped by every change of the bitmap, so a viewer copies it only when new.
    quint64 generation() const { return generation_; }

    // Banner text (the chart window's panel2 caption); applied by SetYRange.
    void setBannerText(const QString& text) { bannerText_ = text; }
    const QString& bannerText() const { return bannerText_; }
    bool bannerShown() const { return bannerShown_; }

    // Width the title is centred on: the outer width of the window showing
    // the chart (the chart window keeps it up to date).
    void setTitleCentreWidth(int w) { titleCentreWidth_ = w; }

    // The chart operations.
    void SetXRange(float minimum, float maximum);
    void SetYRange(float minimum, float maximum);
    void SetMargins(int left, int bottom);
    void SetColors(const QColor& pen, const QColor& back);
    void SetTitle(const QString& text);
    void SetAxisNames(const QString& horizontal, const QString& vertical);
    void DrawFrame();
    void DrawSegment(float x1, float y1, float x2, float y2);
    void ToPixel(float dx, float dy);
    void DrawTag(int x, int y, const QString& text);

    // The data point under a bitmap pixel: the inverse of ToPixel, unrounded.
    QPointF dataAt(double px, double py) const;
    // The mouse read-out "[X: %6.2f][Y: %6.2f]" (comma decimals) for a bitmap pixel.
    QString readout(double px, double py) const;

    // The bitmap canvas's own font, pen and brush, which owners may change
    // between operations (the comparison graph sets the font before tags).
    const QFont& font() const { return font_; }
    void setFont(const QFont& f) { font_ = f; }
    const QColor& fontColor() const { return fontColor_; }
    void setFontColor(const QColor& c) { fontColor_ = c; }
    const QColor& penColor() const { return penColor_; }
    void setPenColor(const QColor& c) { penColor_ = c; }
    const QColor& brushColor() const { return brushColor_; }
    void setBrushColor(const QColor& c) { brushColor_ = c; }

    // What has been drawn since the last DrawFrame.
    const std::vector<DrawnSegment>& segments() const { return segments_; }
    const std::vector<DrawnTag>& tags() const { return tags_; }
    const std::vector<DrawnText>& texts() const { return texts_; }

    // Pixel x of a data x, pixel y of a data y (through ToPixel).
    int pixelX(float x);
    int pixelY(float y);

private:
    void resizeBitmap(int w, int h);
    void applyXScale();
    void applyYScale();
    // Writes text with its top-left at (x, y), opaque on the brush colour.
    void textOut(class QPainter& p, int x, int y, const QString& text);
    int textWidth(const QString& text) const;
    int textHeight(const QString& text) const;
    void line(class QPainter& p, int x1, int y1, int x2, int y2);

    ChartVariant variant_;
    int fullHeight_;
    ChartState s_;
    QImage bitmap_;
    quint64 generation_ = 0;
    QString bannerText_;
    bool bannerShown_ = false;
    int titleCentreWidth_;
    QFont font_;
    QColor fontColor_ = Qt::black;
    QColor penColor_ = Qt::black;
    QColor brushColor_ = Qt::white;
    std::vector<DrawnSegment> segments_;
    std::vector<DrawnTag> tags_;
    std::vector<DrawnText> texts_;
};

} // namespace zarnel
