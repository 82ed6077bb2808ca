/*
 * Builds the left panel's tool buttons and, separately, settles clashing Alt-letter mnemonics
 * among a list of buttons; the two functions share no state.
 */
#include "PanelButton.h"
#include "Fonts.h"
#include <QKeySequence>
#include <QSet>

namespace zarnel {

QToolButton* makePanelButton(QWidget* parent, const QString& objectName, const QString& caption,
                             QStyle::StandardPixmap picture)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(picture, nullptr, parent));
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFont(arialFont(11));
    b->setCursor(Qt::PointingHandCursor);
    // NoFocus means a click on the button never pulls the keyboard focus away from the grid.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFixedHeight(38);
    return b;
}

} // namespace zarnel

namespace zarnel {

// Buttons are scanned in list order, so the first owner of a mnemonic keeps it. For example, with
// "&Editar" and then "&Excluir", Alt+E stays with Editar and Excluir's shortcut is cleared.
// Buttons without a marked letter are skipped.
void keepFirstMnemonics(const QList<QAbstractButton*>& buttons)
{
    QSet<QKeySequence> taken;
    for (QAbstractButton* b : buttons) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (key.isEmpty())
            continue;
        if (taken.contains(key))
            b->setShortcut(QKeySequence());
        else
            taken.insert(key);
    }
}

} // namespace zarnel
