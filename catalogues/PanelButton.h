#pragma once
// The command buttons of the catalogue windows' left panel: a picture above
// the caption, "arial" 11 pixels, hand cursor; they never take the focus
// from the grid, whose keys mirror them.
#include <QStyle>
#include <QToolButton>

namespace zarnel {

QToolButton* makePanelButton(QWidget* parent, const QString& objectName, const QString& caption,
                             QStyle::StandardPixmap picture);

} // namespace zarnel
