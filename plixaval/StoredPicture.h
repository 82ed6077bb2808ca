#pragma once
// The picture kept with the viewer window and shown in the graph area while
// no evaluation is selected: 639 x 461 pixels, 256 colours.
#include <QImage>

namespace zarnel {

QImage storedPicture();

} // namespace zarnel
