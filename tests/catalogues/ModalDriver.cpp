/*
 * Drives modal windows from outside their event loops. onModal polls every 5 ms for an active,
 * visible modal dialog other than except, runs the callback once, and then rejects the dialog if
 * it is still open. After 1000 empty polls (5 s) it gives up. ModalRecorder re-arms after every
 * dialog so that it catches each one.
 */
#include "ModalDriver.h"
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <memory>

namespace zarnel::test {

QPointer<QTimer> onModal(std::function<void(QDialog*)> f, QWidget* except)
{
    auto* timer = new QTimer(qApp);
    // Shared so that the count survives in the copy of the lambda the connection holds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f = std::move(f), except] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (w && w != except && w->isVisible() && w->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            f(w);
            if (w->isVisible() && w->isModal())
                w->reject();
            return;
        }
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
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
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

// QPointer is null once the timer has deleted itself, so this is then a no-op.
ModalRecorder::~ModalRecorder() { delete watch_.data(); }

void ModalRecorder::arm()
{
    watch_ = onModal([this](QDialog* d) {
        captions << d->windowTitle();
        d->reject();
        arm();
    });
}

} // namespace zarnel::test
