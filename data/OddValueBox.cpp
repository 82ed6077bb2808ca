/*
 * Routes the store's odd-value notices to warning boxes over a window, covering both those given
 * before the call and later ones. Each box is deferred to the event loop.
 */
#include "OddValueBox.h"
#include "Store.h"
#include "common/Dialogs.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zarnel {

void showOddValuesOver(Store& store, QWidget* window)
{
    auto notify = [w = QPointer<QWidget>(window)](const QString& text) {
        if (!w)
            return;
        // The QPointer is tested again when the timer fires, since the window may have closed in
        // between.
        QTimer::singleShot(0, w, [w, text] {
            if (w)
                dialogs().message(w, QCoreApplication::applicationName(), text, MsgIcon::Warning, Ok);
        });
    };
    // Rows read while the program opened, before the window was there.
    for (const QString& text : store.oddValues().given())
        notify(text);
    store.oddValues().onNotice = notify;
}

} // namespace zarnel
