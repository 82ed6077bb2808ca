#include "ViewerWindow.h"
#include "PageRenderer.h"
#include <QAction>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>

namespace mlq {

// The page as paper: white sheet with a margin, drawn at the window's zoom.
class PageView : public QWidget {
public:
    PageView(const Report& r, QWidget* parent) : QWidget(parent), report_(r)
    {
        setAutoFillBackground(false);
    }
    void setPage(int page, double zoom)
    {
        page_ = page;
        const QPageLayout layout = pageLayoutFor(report_);
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        setFixedSize((mm * 96.0 / 25.4 * zoom).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QPageLayout layout = pageLayoutFor(report_);
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
        const double k = width() / full.width();
        renderPage(p, QRectF(paint.left() * k, paint.top() * k, paint.width() * k, paint.height() * k), report_, page_);
    }

private:
    const Report& report_;
    int page_ = 0;
};

ViewerWindow::ViewerWindow(Report report, const QString& title, QWidget* parent)
    : QMainWindow(parent), report_(std::move(report))
{
    setWindowTitle(title);
    auto* bar = addToolBar(QStringLiteral("Navegação"));
    bar->setMovable(false);
    first_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Primeira página"),
                            this, [this] { showPage(0); });
    prev_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Página anterior"), this,
                           [this] { showPage(page_ - 1); });
    next_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Próxima página"), this,
                           [this] { showPage(page_ + 1); });
    last_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Última página"), this,
                           [this] { showPage(pageCount() - 1); });
    first_->setShortcut(Qt::Key_Home);
    prev_->setShortcut(Qt::Key_PageUp);
    next_->setShortcut(Qt::Key_PageDown);
    last_->setShortcut(Qt::Key_End);
    pageLabel_ = new QLabel(bar);
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageLabel_);
    bar->addSeparator();
    QAction* out = bar->addAction(QStringLiteral("Reduzir"), this, [this] { setZoom(zoom_ / 1.25); });
    out->setShortcut(QKeySequence::ZoomOut);
    QAction* in = bar->addAction(QStringLiteral("Ampliar"), this, [this] { setZoom(zoom_ * 1.25); });
    in->setShortcut(QKeySequence::ZoomIn);
    bar->addAction(QStringLiteral("100%"), this, [this] { setZoom(1.0); });
    bar->addSeparator();
    QAction* print = bar->addAction(QStringLiteral("Imprimir..."), this, &ViewerWindow::printWithDialog);
    print->setShortcut(QKeySequence::Print);
    bar->addAction(QStringLiteral("Fechar"), this, &QWidget::close);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(report_, scroll_);
    scroll_->setWidget(view_);
    setCentralWidget(scroll_);
    resize(900, 1000);
    showPage(0);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::showPage(int index)
{
    page_ = std::clamp(index, 0, std::max(0, pageCount() - 1));
    view_->setPage(page_, zoom_);
    updateState();
}

void ViewerWindow::setZoom(double z)
{
    zoom_ = std::clamp(z, 0.25, 4.0);
    view_->setPage(page_, zoom_);
    updateState();
}

void ViewerWindow::updateState()
{
    pageLabel_->setText(QStringLiteral("Página %1 de %2   (%3%)").arg(pageCount() ? page_ + 1 : 0).arg(pageCount()).arg(qRound(zoom_ * 100)));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
}

void ViewerWindow::printOn(QPrinter& printer)
{
    printer.setPageLayout(pageLayoutFor(report_));
    int from = 1, to = pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_ + 1;
    }
    QPainter p;
    if (!p.begin(&printer))
        return;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        renderPage(p, area, report_, i - 1);
    }
    p.end();
}

void ViewerWindow::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutFor(report_));
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir relatório"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        printOn(printer);
}

} // namespace mlq
