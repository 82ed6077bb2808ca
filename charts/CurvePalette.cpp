/*
 * Maps a position to a fixed curve colour, cycling every eight.
 */
#include "CurvePalette.h"

namespace zarnel {

QColor curveColor(int position)
{
    static const QColor colours[CurvePaletteSize] = {
        QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),   QColor(255, 0, 255),
        QColor(0, 255, 255), QColor(0, 255, 0),   QColor(255, 255, 0), QColor(192, 192, 192),
    };
    // The remainder keeps the sign, so -1 gives -1, which is shifted to index 7.
    const int k = position % CurvePaletteSize;
    return colours[k < 0 ? k + CurvePaletteSize : k];
}

} // namespace zarnel
