/*
 * Answers modal windows from inside their own event loops by polling on timers. onModal checks
 * every 5 ms for an active, visible modal dialog other than except. It runs the callback once,
 * rejects the dialog if it is still modal and open, and gives up after about 5 s. ModalRecorder
 * re-arms onModal after each dialog, so it logs and rejects every dialog in turn. ModalOperator
 * checks every 40 ms, matches the text of each message or input box against its script in order,
 * types into the field, clicks the named button, and marks the dialog so it is handled once.
 */
#include "ModalDriver.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <memory>

namespace zarnel::test {

QPointer<QTimer> onModal(std::function<void(QDialog*)> f, QWidget* except)
{
    // Parented to the application, so the watch outlives the caller's scope. It deletes itself
    // once it has fired or given up, and the returned QPointer then becomes null.
    auto* timer = new QTimer(qApp);
    // Shared, because the lambda holding the counter is stored as a copy.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f = std::move(f), except] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (w && w != except && w->isVisible() && w->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            f(w);
            // Still open after the callback, for example after a failed check, so it is rejected
            // to end the dialog's event loop.
            if (w->isVisible() && w->isModal())
                w->reject();
            return;
        }
        // 1000 tries at 5 ms each come to about 5 s.
        if (++*tries > 1000) { // 5 s: nothing appeared
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
    return timer;
}

void settle()
{
    // Five rounds of event processing and 1 ms waits let chains of queued events finish.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through normal key clicks. Other characters, such as accented ones,
        // are sent as text with Key_unknown.
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

ModalRecorder::ModalRecorder() { arm(); }

// If the watch has already deleted itself, the QPointer is null and the delete does nothing.
ModalRecorder::~ModalRecorder() { delete watch_.data(); }

void ModalRecorder::arm()
{
    // Each dialog triggers a fresh watch, so the recorder keeps catching dialogs for as long as it
    // lives.
    watch_ = onModal([this](QDialog* d) {
        captions << d->windowTitle();
        d->reject();
        arm();
    });
}

ModalOperator::ModalOperator(QList<ExpectedDialog> script, QObject* parent)
    : QObject(parent), script_(std::move(script))
{
    connect(&timer_, &QTimer::timeout, this, &ModalOperator::tick);
    timer_.start(40);
}

namespace {
QAbstractButton* buttonCaptioned(QWidget* dialog, const QString& caption)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}
} // namespace

void ModalOperator::tick()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        text = box->text();
    else if (auto* input = qobject_cast<QInputDialog*>(modal))
        text = input->labelText();
    else
        return; // not a question: the program's own windows are not answered here
    // A dialog stays open across several ticks, so the property stops it from being answered or
    // reported twice.
    if (modal->property("zarnelAnswered").toBool())
        return;

    // A dialog that is not the next one in the script is reported and marked answered. It is then
    // closed through Cancelar, &Não or OK, whichever it has, so the program is not left waiting.
    if (next_ >= script_.size() || script_[next_].text != text) {
        problems_ << QStringLiteral("unexpected dialog: ") + text;
        modal->setProperty("zarnelAnswered", true);
        // Leave the program a way on: cancel whatever it is.
        if (auto* b = buttonCaptioned(modal, QStringLiteral("Cancelar")))
            b->click();
        else if (auto* n = buttonCaptioned(modal, QStringLiteral("&Não")))
            n->click();
        else if (auto* ok = buttonCaptioned(modal, QStringLiteral("OK")))
            ok->click();
        return;
    }
    // The script advances before typing or clicking.
    const ExpectedDialog& e = script_[next_++];
    modal->setProperty("zarnelAnswered", true);
    // A null typed string means no typing. An empty but non-null one still clears the field.
    if (!e.typed.isNull()) {
        if (QLineEdit* field = modal->findChild<QLineEdit*>()) {
            field->selectAll();
            // Selecting all and pressing backspace clears any default text before typing.
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, e.typed);
        } else {
            problems_ << QStringLiteral("no field to type into: ") + text;
        }
    }
    QAbstractButton* b = buttonCaptioned(modal, e.button);
    if (!b) {
        problems_ << QStringLiteral("no button %1 in: %2").arg(e.button, text);
        return;
    }
    log_ << text + QStringLiteral(" -> ") + e.button;
    // A real mouse click, as a user's click would be.
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace zarnel::test
