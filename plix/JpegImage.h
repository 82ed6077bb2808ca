#pragma once
// JPEG pictures decoded with libjpeg (the logo of the main window).
#include <QByteArray>
#include <QImage>
#include <QString>

namespace zarnel {

// Decodes a baseline or progressive JPEG (grey or colour) into an RGB image.
// A null image, with the reason in error, when the data is not a JPEG or is
// damaged; never aborts the program.
QImage decodeJpeg(const QByteArray& data, QString* error = nullptr);

// The same for a file (or a Qt resource path).
QImage loadJpeg(const QString& fileName, QString* error = nullptr);

} // namespace zarnel
