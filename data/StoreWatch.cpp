#include "StoreWatch.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace zarnel {

StoreWatch::StoreWatch(std::function<qint64()> version, std::function<bool()> busy, std::function<void()> changed)
    : version_(std::move(version)), busy_(std::move(busy)), changed_(std::move(changed))
{
    seen_ = version_();
    timer_ = new QTimer;
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { look(); });
    // A tool without an event loop never looks; its tables read the store
    // at each refresh anyway.
    if (QAbstractEventDispatcher::instance())
        timer_->start();
}

StoreWatch::~StoreWatch()
{
    // A store closed after the application object (a static of a tool or
    // benchmark) must not stop a timer whose event dispatcher is gone: the
    // timer is left to the process's end then.
    if (QCoreApplication::instance() || !timer_->isActive())
        delete timer_;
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
