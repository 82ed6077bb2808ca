#pragma once
#include "Dialogs.h"

namespace zarnel {

// A text as a dialog shows it: carriage returns, alone or before a line
// feed, become line breaks.
QString textForDisplay(const QString& text);

// The real dialogs: QMessageBox, QInputDialog, QFileDialog.
class QtDialogs : public Dialogs {
public:
    MsgButton message(QWidget* parent, const QString& caption, const QString& text,
                      MsgIcon icon, int buttons) override;
    std::optional<QString> input(QWidget* parent, const QString& caption,
                                 const QString& prompt, const QString& defaultText) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& proposedName, const QString& filter) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override;
};

} // namespace zarnel
