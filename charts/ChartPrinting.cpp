/*
 * Gets a printer from the system print dialog, null unless the dialog is accepted, and paints one
 * image onto a paged device, scaled to fit and anchored at the page's top-left.
 */
#include "ChartPrinting.h"
#include "common/WindowStacking.h"
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace zarnel {

std::unique_ptr<QPagedPaintDevice> askSystemPrinter(QWidget* parent)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog pd(printer.get(), parent);
    // Other capture windows stay on top while the chart prints.
    keepAboveStayOnTopWindows(&pd);
    if (pd.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

bool printImageToFit(QPagedPaintDevice& device, const QImage& image)
{
    if (image.isNull())
        return false;
    QPainter p;
    if (!p.begin(&device))
        return false;
    const QRect page = p.viewport();
    // The image grows or shrinks until one side meets the page; the other side leaves blank space
    // to the right or below.
    const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(page.topLeft(), fitted), image);
    return p.end();
}

} // namespace zarnel
