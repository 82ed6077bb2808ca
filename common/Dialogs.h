#pragma once
// The one seam every message box, question, input box and file dialog of the
// suite goes through, so tests can answer them and check their exact texts.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace zarnel {

enum class MsgIcon { None, Information, Warning, Question, Critical };

// Buttons combine as flags; an answer is exactly one of them.
enum MsgButton : int { Ok = 1, Yes = 2, No = 4, Cancel = 8 };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box; returns the button pressed (Cancel when closed by Esc
    // or the close box and Cancel is offered, else the "escape" button).
    virtual MsgButton message(QWidget* parent, const QString& caption, const QString& text,
                              MsgIcon icon, int buttons) = 0;

    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption,
                                         const QString& prompt, const QString& defaultText) = 0;

    // Save dialog; empty when cancelled.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& proposedName, const QString& filter) = 0;

    // Open dialog; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;

    // Folder chooser (existing folders only); empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) = 0;

    // Conveniences in the suite's own terms.
    // A plain message box: application title as caption, OK, no icon.
    void showMessage(QWidget* parent, const QString& text);
    // The application's standard error box for a refused operation.
    void showError(QWidget* parent, const QString& text);
    // "Atenção" question with Yes/No (or Yes/No/Cancel) and a question icon.
    MsgButton ask(QWidget* parent, const QString& text, bool withCancel = false);

    // The program-wide seam: real dialogs unless a test installed another.
    static Dialogs& current();
    // Installs d (not owned) as the seam; nullptr restores the real dialogs.
    static void install(Dialogs* d);
};

inline Dialogs& dialogs() { return Dialogs::current(); }

} // namespace zarnel
