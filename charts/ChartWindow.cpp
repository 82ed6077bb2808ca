#include "ChartWindow.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <exception>
#include <qdrawutil.h>

namespace zarnel {

namespace {

constexpr int ImageInset = 8;
constexpr int ImageTopWithBanner = 56;
constexpr int BannerHeight = 41;

// Panel1: outer bevel lowered, inner bevel raised.
class BevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        qDrawShadePanel(&p, r, palette(), true, 1);
        qDrawShadePanel(&p, r.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

// The window's own caption bar, used when the window has no border icons:
// window managers keep a close box on any decorated window (some ignore the
// hints that ask them not to), so such a window is undecorated and draws its
// caption itself. Dragging it moves the window.
class CaptionStrip : public QWidget {
public:
    explicit CaptionStrip(QWidget* window) : QWidget(window)
    {
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor base = palette().color(QPalette::Active, QPalette::Highlight);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, base.lighter(125));
        g.setColorAt(1, base.darker(110));
        p.fillRect(rect(), g);
        p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        const QRect text = rect().adjusted(6, 0, -6, 0);
        p.drawText(text, Qt::AlignCenter, fontMetrics().elidedText(window()->windowTitle(), Qt::ElideMiddle, text.width()));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        QWindow* handle = window()->windowHandle();
        // The window manager moves it when it can; else it follows the mouse.
        if (handle && handle->startSystemMove())
            return;
        dragFrom_ = e->globalPosition().toPoint() - window()->pos();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (dragging_)
            window()->move(e->globalPosition().toPoint() - dragFrom_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace

// im1: shows the copy of the chart bitmap and reports the mouse in bitmap pixels.
class ChartImage : public QWidget {
public:
    explicit ChartImage(Tformgvms* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        form_->FormPaint();
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, form_->shownImage());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        form_->FormMouseMove(e->position().toPoint());
        QWidget::mouseMoveEvent(e);
    }

private:
    Tformgvms* form_;
};

Tformgvms::Tformgvms(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The read-out must show while the user hovers without clicking: a click
    // activates the window, and activating the main window again destroys
    // every chart window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(ClientWidth, ClientHeight);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    caption_ = new CaptionStrip(this);
    caption_->setGeometry(0, 0, ClientWidth, CaptionHeight);
    caption_->hide();
    Panel1 = new BevelPanel(this);
    Panel1->setGeometry(rect());
    Panel1->setMouseTracking(true);

    im1 = new ChartImage(this, Panel1);
    im1->setGeometry(ImageInset, ImageInset, ChartCanvas::WindowWidth, ChartCanvas::WindowHeight);

    panel2 = new QLabel(Panel1);
    panel2->setGeometry(ImageInset, ImageInset, ChartCanvas::WindowWidth, BannerHeight);
    panel2->setAlignment(Qt::AlignCenter);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont bannerFont(chartFontFamily(QStringLiteral("arial")));
    bannerFont.setPixelSize(19);
    panel2->setFont(bannerFont);
    QPalette bannerPal = panel2->palette();
    bannerPal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    panel2->setPalette(bannerPal);
    panel2->hide();

    setWindowTitle(QString());
    applyWindowFlags();
    if (!canvas_.isValid()) {
        // No surface to draw on: the window takes itself away.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

Tformgvms::~Tformgvms() = default;

QWidget* Tformgvms::imageWidget() const { return im1; }

void Tformgvms::applyWindowFlags()
{
    Qt::WindowFlags f = Qt::Tool;
    if (stayOnTop_)
        f |= Qt::WindowStaysOnTopHint;
    if (!borderIcons_)
        f |= Qt::FramelessWindowHint; // the window's own caption, no close box
    // The client area keeps its size; the own caption comes above it.
    const int top = borderIcons_ ? 0 : CaptionHeight;
    caption_->setVisible(!borderIcons_);
    Panel1->move(0, top);
    setFixedSize(ClientWidth, ClientHeight + top);
    if (f == windowFlags())
        return;
    // Changing the flags hides a window; bring it back where it was.
    const bool visible = isVisible();
    const QPoint at = pos();
    setWindowFlags(f);
    if (visible) {
        move(at);
        show();
    }
}

void Tformgvms::setBorderIcons(bool on)
{
    borderIcons_ = on;
    applyWindowFlags();
}

void Tformgvms::setStayOnTop(bool on)
{
    stayOnTop_ = on;
    applyWindowFlags();
}

void Tformgvms::setBannerText(const QString& text)
{
    canvas_.setBannerText(text);
    panel2->setText(text);
}

void Tformgvms::layoutImage()
{
    if (canvas_.bannerShown()) {
        panel2->show();
        im1->setGeometry(ImageInset, ImageTopWithBanner, ChartCanvas::WindowWidth,
                         ChartCanvas::WindowBannerHeight);
    } else {
        panel2->hide();
        im1->setGeometry(ImageInset, ImageInset, ChartCanvas::WindowWidth, ChartCanvas::WindowHeight);
    }
}

void Tformgvms::SetYRange(float minimum, float maximum)
{
    canvas_.SetYRange(minimum, maximum);
    layoutImage();
}

void Tformgvms::SetTitle(const QString& text)
{
    canvas_.SetTitle(text);
    setWindowTitle(text + captionSuffix());
    caption_->update();
}

QWidget* Tformgvms::clientArea() const { return Panel1; }
QWidget* Tformgvms::ownCaption() const { return caption_; }

void Tformgvms::DrawFrame()
{
    // The title is centred on the window's outer width.
    canvas_.setTitleCentreWidth(frameGeometry().width());
    canvas_.DrawFrame();
}

void Tformgvms::Refresh()
{
    FormPaint();
    im1->repaint(); // nothing while hidden; showing paints it

}

void Tformgvms::FormPaint()
{
    if (shownGeneration_ == canvas_.generation())
        return;
    shownGeneration_ = canvas_.generation();
    shown_ = canvas_.bitmap().copy();
    // The last chart shown is always on the clipboard.
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setImage(shown_);
}

void Tformgvms::showEvent(QShowEvent* e)
{
    FormPaint();
    QWidget::showEvent(e);
}

void Tformgvms::FormMouseMove(QPoint bitmapPos)
{
    hint_ = canvas_.readout(bitmapPos.x(), bitmapPos.y());
    im1->setToolTip(hint_);
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), hint_, im1);
}

void Tformgvms::FormKeyPress(QChar key)
{
    const char16_t c = key.unicode();
    if (c == u'I' || c == u'i' || c == u'P' || c == u'p')
        printChart();
}

void Tformgvms::keyPressEvent(QKeyEvent* e)
{
    const QString text = e->text();
    if (text.size() == 1) {
        FormKeyPress(text.at(0));
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Tformgvms::closeEvent(QCloseEvent* e)
{
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

void Tformgvms::destroySoon()
{
    if (printing_) {
        destroyWhenPrinted_ = true;
        return;
    }
    delete this;
}

bool Tformgvms::printChart()
{
    // The print dialog must not be hidden behind a stay-on-top window; the
    // style comes back whatever happens.
    struct Restore {
        QPointer<Tformgvms> w;
        ~Restore()
        {
            if (w)
                w->setStayOnTop(true);
        }
    } restore{this};
    setStayOnTop(false);
    struct Printing {
        Tformgvms* w;
        explicit Printing(Tformgvms* t) : w(t) { w->printing_ = true; }
        ~Printing()
        {
            w->printing_ = false;
            if (w->destroyWhenPrinted_)
                w->deleteLater();
        }
    } printing(this);

    QString failure;
    bool printed = false;
    try {
        std::unique_ptr<QPagedPaintDevice> device = pd_ ? pd_(this) : nullptr;
        if (!device)
            return false;
        const QImage client = Panel1->grab().toImage();
        printed = printImageToFit(*device, client);
        if (!printed)
            failure = QStringLiteral("Não foi possível imprimir o gráfico.");
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (!failure.isEmpty())
        dialogs().showError(this, failure);
    return printed;
}

void destroyAllChartWindows()
{
    // Guarded pointers: deleting one window may take owned ones with it.
    QList<QPointer<Tformgvms>> charts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<Tformgvms*>(w))
            charts.append(c);
    for (auto it = charts.rbegin(); it != charts.rend(); ++it) {
        if (*it) {
            (*it)->setTag(1);
            (*it)->destroySoon();
        }
    }
}

} // namespace zarnel
