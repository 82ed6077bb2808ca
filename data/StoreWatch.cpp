#include "StoreWatch.h"
#include <QAbstractEventDispatcher>

namespace zarnel {

StoreWatch::StoreWatch(std::function<qint64()> version, std::function<bool()> busy, std::function<void()> changed)
    : version_(std::move(version)), busy_(std::move(busy)), changed_(std::move(changed))
{
    seen_ = version_();
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    // A tool without an event loop never looks; its tables read the store
    // at each refresh anyway.
    if (QAbstractEventDispatcher::instance())
        timer_.start();
}

bool StoreWatch::look()
{
    if (busy_())
        return false; // after our own transaction
    const qint64 v = version_();
    if (v < 0 || v == seen_)
        return false;
    seen_ = v;
    changed_();
    return true;
}

} // namespace zarnel
