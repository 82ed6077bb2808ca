/*
 * Tries the store's write transaction once, briefly. Only when another program holds the lock does
 * it show a busy box and retry on a timer inside a local event loop, so the window keeps handling
 * its events. The loop ends when the lock is won, when the store fails for another reason
 * (rethrown after the loop) or when Cancelar is pressed.
 */
#include "WriteLockWait.h"
#include "Store.h"
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <optional>

namespace zarnel {

namespace {
// The first try may hold the window this long; the later ones much less,
// between them the window's events are handled.
constexpr int kFirstTryMs = 150;
constexpr int kTryMs = 20;
constexpr int kPauseMs = 100;
} // namespace

bool waitForWriteLock(Store& store, QWidget* parent)
{
    try {
        // Most writes find the store free, and then no box is ever shown.
        store.begin(kFirstTryMs);
        return true;
    } catch (const StoreBusyError&) {
    }
    QProgressDialog box(parent);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setLabelText(storeBusyText());
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    box.setRange(0, 0);
    box.setMinimumDuration(0);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setWindowModality(Qt::WindowModal);
    QEventLoop loop;
    bool locked = false;
    // Kept here and rethrown only after the loop has returned and the timer has stopped, rather
    // than thrown out of the timer's slot.
    std::optional<StoreError> failure;
    QTimer tries;
    tries.setInterval(kPauseMs);
    QObject::connect(&tries, &QTimer::timeout, &loop, [&] {
        try {
            store.begin(kTryMs);
            locked = true;
            loop.quit();
        } catch (const StoreBusyError&) {
        } catch (const StoreError& e) {
            failure.emplace(e);
            loop.quit();
        }
    });
    QObject::connect(&box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    box.resize(box.sizeHint());
    box.show();
    tries.start();
    loop.exec();
    tries.stop();
    if (failure)
        throw *failure;
    // False here means the box was cancelled, since a failure has already been thrown.
    return locked;
}

} // namespace zarnel
