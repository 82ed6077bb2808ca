#pragma once
// The one modal driver of the tests: answers the real modal windows of a
// test from inside their own event loops.
//
// onModal: the callback runs once the next modal window (other than except)
// is shown and active, inside its own event loop; whatever the callback
// does, the window is closed afterwards if it is still open, so a failed
// check cannot leave the run waiting.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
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

// A script of the message and input boxes a program running in this
// process will ask, answered in order as a user would: it checks each is
// the expected one, types into its field and clicks its button.
struct ExpectedDialog {
    QString text;    // the message or the input box's prompt
    QString typed;   // text to type into an input box
    QString button;  // caption of the button to click ("OK", "&Sim", "&Não", "Cancelar")
};

class ModalOperator : public QObject {
    Q_OBJECT
public:
    explicit ModalOperator(QList<ExpectedDialog> script, QObject* parent = nullptr);

    bool done() const { return next_ == script_.size(); }
    // Every dialog that came, as "text -> button", and what went wrong.
    const QStringList& log() const { return log_; }
    const QStringList& problems() const { return problems_; }

private:
    void tick();

    QList<ExpectedDialog> script_;
    int next_ = 0;
    QTimer timer_;
    QStringList log_;
    QStringList problems_;
};

} // namespace zarnel::test
