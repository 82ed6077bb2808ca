#pragma once
// The command buttons of the catalogue windows' left panel: a picture above
// the caption, "arial" 11 pixels, hand cursor; they never take the focus
// from the grid, whose keys mirror them.
#include <QStyle>
#include <QToolButton>

namespace zarnel {

QToolButton* makePanelButton(QWidget* parent, const QString& objectName, const QString& caption,
                             QStyle::StandardPixmap picture);

// Buttons whose captions mark the same letter ("&Editar", "&Excluir"): Alt
// and the letter press the first of them; the later ones keep their caption
// but not the key (two owners would leave the key dead).
void keepFirstMnemonics(const QList<QAbstractButton*>& buttons);

} // namespace zarnel
