/*
 * Builds the suite's two fonts from the application font, so every other setting carries over and
 * only the family, style hint and, when positive, pixel size change.
 */
#include "Fonts.h"
#include <QApplication>

namespace zarnel {

namespace {
QFont make(const QString& family, QFont::StyleHint hint, int pixelSize)
{
    QFont f = QApplication::font();
    f.setFamily(family);
    f.setStyleHint(hint);
    // A size of zero or below keeps the application font's own size.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}
} // namespace

QFont courierNewFont(int pixelSize)
{
    return make(QStringLiteral("Liberation Mono"), QFont::TypeWriter, pixelSize);
}

QFont arialFont(int pixelSize)
{
    return make(QStringLiteral("Liberation Sans"), QFont::SansSerif, pixelSize);
}

} // namespace zarnel
