#pragma once
// Answers the real modal windows of a test: the callback runs once the next
// modal window (other than except) is shown and active, inside its own event
// loop; whatever the callback does, the window is closed afterwards if it is
// still open, so a failed check cannot leave the run waiting.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;
class QDialog;

namespace zarnel::test {

// The returned watch stops looking when deleted (or after 5 s).
QPointer<QTimer> onModal(std::function<void(QDialog*)> f, QWidget* except = nullptr);
// Lets queued work (focus returning to an edit, close requests) run.
void settle();
// Types any text (accents included) into a widget, key by key.
void typeText(QWidget* w, const QString& text);
// The widget with the focus, by object name ("" when none).
QString focusName();

// Records the caption of every modal window opened while it lives and
// cancels it.
class ModalRecorder {
public:
    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;
    QStringList captions;

private:
    void arm();
    QPointer<QTimer> watch_;
};

} // namespace zarnel::test
