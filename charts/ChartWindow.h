#pragma once
// The chart window: a small stay-on-top tool window showing a ChartCanvas,
// with a banner above the chart, a mouse read-out, printing on "I"/"P" and
// the chart put on the clipboard whenever a new drawing is shown.
#include "ChartCanvas.h"
#include "ChartPrinting.h"
#include <QWidget>

class QLabel;

namespace zarnel {

class Tformgvms : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 622;
    static constexpr int ClientHeight = 488;
    // Height of the window's own caption (shown without border icons).
    static constexpr int CaptionHeight = 22;
    // Appended to the title in the window caption.
    static QString captionSuffix() { return QStringLiteral(" (Pressione <I> para imprimir)"); }

    explicit Tformgvms(QWidget* parent = nullptr); // FormCreate
    ~Tformgvms() override;

    ChartCanvas& canvas() { return canvas_; }
    const ChartCanvas& canvas() const { return canvas_; }

    // The chart operations; see ChartCanvas. SetYRange also shows or hides
    // the banner and moves the image; SetTitle also sets the caption.
    void SetXRange(float minimum, float maximum) { canvas_.SetXRange(minimum, maximum); }
    void SetYRange(float minimum, float maximum);
    void SetMargins(int left, int bottom) { canvas_.SetMargins(left, bottom); }
    void SetColors(const QColor& pen, const QColor& back) { canvas_.SetColors(pen, back); }
    void SetTitle(const QString& text);
    void SetAxisNames(const QString& horizontal, const QString& vertical)
    {
        canvas_.SetAxisNames(horizontal, vertical);
    }
    void DrawFrame();
    void DrawSegment(float x1, float y1, float x2, float y2) { canvas_.DrawSegment(x1, y1, x2, y2); }
    void ToPixel(float dx, float dy) { canvas_.ToPixel(dx, dy); }
    void DrawTag(int x, int y, const QString& text) { canvas_.DrawTag(x, y, text); }

    // The banner (panel2's caption); takes effect at the next SetYRange.
    void setBannerText(const QString& text);
    QString bannerText() const { return canvas_.bannerText(); }

    // Shows the latest drawing now (and puts it on the clipboard).
    void Refresh();

    // The owner's mark: 1 lets the program close a window without border icons.
    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Border icons (the close box); a window without them and with Tag 0
    // refuses to close.
    bool hasBorderIcons() const { return borderIcons_; }
    void setBorderIcons(bool on);
    bool stayOnTop() const { return stayOnTop_; }

    // The mouse read-out of the last mouse move (also the tooltip).
    QString hint() const { return hint_; }

    // Where printing goes; the system print dialog unless replaced.
    void setPrintDeviceProvider(PrintDeviceProvider provider) { pd_ = std::move(provider); }
    // Prints the client area scaled to fit the page; false when cancelled or failed.
    bool printChart();
    // Destroys the window now, or after its print dialog when one is open
    // (the dialog runs on this window's stack).
    void destroySoon();

    // Event handlers, callable directly.
    void FormMouseMove(QPoint bitmapPos);
    void FormKeyPress(QChar key);
    bool FormCloseQuery() const { return tag_ == 1 || borderIcons_; }
    void FormPaint(); // brings the shown picture and the clipboard up to date

    QWidget* imageWidget() const;
    // Panel1, the 622 x 488 client area, and the own caption bar.
    QWidget* clientArea() const;
    QWidget* ownCaption() const;
    QLabel* bannerWidget() const { return panel2; }
    // The picture the image shows (a copy of the bitmap at the last repaint).
    const QImage& shownImage() const { return shown_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void applyWindowFlags();
    void setStayOnTop(bool on);
    void layoutImage();

    ChartCanvas canvas_;
    QWidget* caption_ = nullptr;
    QWidget* Panel1 = nullptr;
    class ChartImage* im1 = nullptr;
    QLabel* panel2 = nullptr;
    PrintDeviceProvider pd_ = askSystemPrinter;
    QImage shown_;
    quint64 shownGeneration_ = ~quint64(0);
    int tag_ = 0;
    bool borderIcons_ = true;
    bool stayOnTop_ = true;
    bool printing_ = false;       // the print dialog is open
    bool destroyWhenPrinted_ = false;
    QString hint_;
};

// Gives every chart window Tag 1 and destroys it (main window activation and
// the end of a capture period do this).
void destroyAllChartWindows();

} // namespace zarnel
