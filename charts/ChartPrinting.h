#pragma once
// Printing a chart: where the pages go is behind a provider, so the real
// program asks the print dialog and tests hand over a PDF writer instead.
#include <QImage>
#include <QPagedPaintDevice>
#include <functional>
#include <memory>

class QWidget;

namespace zarnel {

// Shows whatever asks for a printer and returns the device to paint the
// pages on; null when the user cancels.
using PrintDeviceProvider = std::function<std::unique_ptr<QPagedPaintDevice>(QWidget* parent)>;

// The system print dialog over a QPrinter.
std::unique_ptr<QPagedPaintDevice> askSystemPrinter(QWidget* parent);

// Paints the image on one page, scaled to fit the page with its proportions
// kept. False when the device cannot be painted on.
bool printImageToFit(QPagedPaintDevice& device, const QImage& image);

} // namespace zarnel
