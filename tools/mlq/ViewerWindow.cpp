/*
 * Shows a parsed report in a main window. A toolbar handles page navigation, zoom, printing and
 * saving a PDF, and a scroll area holds a PageView that paints the current page. The window owns
 * the Report, and PageView keeps only a reference to it. showPage and setZoom clamp their
 * argument, resize the view through setPage and refresh the label and buttons with updateState.
 * Printing and PDF output go through printPages and writePdf, so paper uses the same page drawing
 * as the screen.
 */
#include "ViewerWindow.h"
#include "PageRenderer.h"
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <cmath>

namespace mlq {

namespace {
// What the window manager adds around the window (title bar, borders); the
// real frame is only known once the window is shown.
constexpr int kFrameWidth = 12;
constexpr int kFrameHeight = 40;
// The page's size on screen at 100 %.
QSizeF pagePixels(const Report& r)
{
    // At 96 pixels per inch and 25.4 mm per inch, A4 portrait's 210 mm comes to about 794 pixels
    // at 100 %.
    return pageLayoutFor(r).fullRect(QPageLayout::Millimeter).size() * 96.0 / 25.4;
}
} // namespace

// The page as paper: white sheet with a margin, drawn at the window's zoom.
class PageView : public QWidget {
public:
    PageView(const Report& r, QWidget* parent) : QWidget(parent), report_(r)
    {
        // paintEvent fills the whole widget with white itself.
        setAutoFillBackground(false);
    }
    void setPage(int page, double zoom)
    {
        page_ = page;
        // The widget's fixed size is the full sheet at the zoom; the scroll area scrolls once it
        // is larger than the viewport.
        setFixedSize((pagePixels(report_) * zoom).toSize());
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
        // k converts millimetres to widget pixels from the current width, so the margins follow
        // the zoom; at 100 %, k is about 3.78.
        const double k = width() / full.width();
        renderPage(p, QRectF(paint.left() * k, paint.top() * k, paint.width() * k, paint.height() * k), report_, page_);
    }

private:
    // Refers to the window's report_, which the window owns.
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
    // Each zoom step is a factor of 1.25, which setZoom then keeps within 25 % to 400 %.
    QAction* out = bar->addAction(QStringLiteral("Reduzir"), this, [this] { setZoom(zoom_ / 1.25); });
    out->setShortcut(QKeySequence::ZoomOut);
    QAction* in = bar->addAction(QStringLiteral("Ampliar"), this, [this] { setZoom(zoom_ * 1.25); });
    in->setShortcut(QKeySequence::ZoomIn);
    bar->addAction(QStringLiteral("100%"), this, [this] { setZoom(1.0); });
    bar->addSeparator();
    QAction* print = bar->addAction(QStringLiteral("Imprimir..."), this, &ViewerWindow::printWithDialog);
    print->setShortcut(QKeySequence::Print);
    print->setObjectName(QStringLiteral("imprimir"));
    QAction* pdf = bar->addAction(QStringLiteral("Salvar PDF..."), this, &ViewerWindow::savePdfWithDialog);
    pdf->setShortcut(QKeySequence::Save);
    pdf->setObjectName(QStringLiteral("salvarPdf"));
    bar->addAction(QStringLiteral("Fechar"), this, &QWidget::close);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(report_, scroll_);
    scroll_->setWidget(view_);
    setCentralWidget(scroll_);
    // showPage(0) sets up the view first; fitToScreen then sets the zoom again.
    showPage(0);
    // Without a screen, the window keeps its default size and the zoom already set.
    if (const QScreen* s = screen())
        fitToScreen(s->availableGeometry());
}

void ViewerWindow::fitToScreen(const QRect& available)
{
    // The room is the available area less the assumed frame, but at least 200 by 150.
    const QSize room(std::max(200, available.width() - kFrameWidth), std::max(150, available.height() - kFrameHeight));
    // Beside the page: the scroll area's frame and its vertical scroll bar.
    const int chrome = 2 * scroll_->frameWidth() + scroll_->verticalScrollBar()->sizeHint().width() + 4;
    const double pageWidth = pagePixels(report_).width();
    // The window is as wide as the page at 100 % plus the chrome, unless the room is narrower. For
    // example, a 794-pixel page with 20 pixels of chrome in a 700-pixel room gives width 700 and
    // zoom 680/794, about 0.86; the zoom never goes above 100 %.
    const int width = std::min(room.width(), int(std::ceil(pageWidth)) + chrome);
    setZoom(std::min(1.0, (width - chrome) / pageWidth));
    resize(width, room.height());
    // Centred across the available area, frame included, at its top.
    move(available.left() + (available.width() - width - kFrameWidth) / 2, available.top());
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::showPage(int index)
{
    // With no pages, page_ stays 0, and renderPage draws nothing for that index.
    page_ = std::clamp(index, 0, std::max(0, pageCount() - 1));
    view_->setPage(page_, zoom_);
    updateState();
}

void ViewerWindow::setZoom(double z)
{
    // Every zoom goes through this clamp, so 0.25 to 4.0 holds however many steps are taken.
    zoom_ = std::clamp(z, 0.25, 4.0);
    view_->setPage(page_, zoom_);
    updateState();
}

void ViewerWindow::updateState()
{
    // An empty report reads "Página 0 de 0".
    pageLabel_->setText(QStringLiteral("Página %1 de %2   (%3%)").arg(pageCount() ? page_ + 1 : 0).arg(pageCount()).arg(qRound(zoom_ * 100)));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
}

void ViewerWindow::printOn(QPrinter& printer)
{
    // from and to count pages from 1, as the printer does; printPages counts from 0, hence the
    // minus one below.
    int from = 1, to = pageCount();
    // A page range whose first page is 0 prints everything; a last page of 0 means up to the end,
    // and the end is capped at pageCount.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_ + 1;
    }
    QPainter p;
    // If the painter cannot start on the printer, nothing is printed and no message is shown.
    if (!p.begin(&printer))
        return;
    printPages(p, printer, report_, from - 1, to - 1);
    p.end();
}

void ViewerWindow::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // The paper is the printer's own; a list goes landscape unless the
    // user turns it in the dialog.
    printer.setPageOrientation(landscape(report_) ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir relatório"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    // At least 1 as the maximum, so an empty report still gives the dialog a valid range.
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        printOn(printer);
}

bool ViewerWindow::savePdf(const QString& file, QString* error)
{
    return writePdf(report_, file, error);
}

QString ViewerWindow::suggestedPdfPath() const
{
    if (packagePath_.isEmpty())
        return QDir::current().filePath(QStringLiteral("relatorio.pdf"));
    const QFileInfo package(packagePath_);
    // completeBaseName drops only the last suffix, so "caso.final.rel" becomes "caso.final.pdf"
    // beside the package.
    return package.dir().filePath(package.completeBaseName() + QStringLiteral(".pdf"));
}

void ViewerWindow::savePdfWithDialog()
{
    QFileDialog dialog(this, QStringLiteral("Salvar relatório em PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Documentos PDF (*.pdf)"));
    // A name typed without ".pdf" gets it before the overwrite question.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QFileInfo suggested(suggestedPdfPath());
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    // A cancelled dialog or one with no file chosen does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    QString error;
    // writePdf's message is shown when the file cannot be written.
    if (!savePdf(file, &error))
        QMessageBox::critical(this, QStringLiteral("Erro"), error);
}

} // namespace mlq
