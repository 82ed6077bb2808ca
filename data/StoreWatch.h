#pragma once
// Follows another program's commits on the shared file store: while the
// program is idle its data version is looked at a few times a second, and
// when it moved every open table re-reads the store, keeping its current
// row, as a server's notices make them do. The look is one statement on
// the open connection; nothing is read when nothing changed.
#include <QObject>
#include <QTimer>
#include <functional>

namespace zarnel {

class StoreWatch : public QObject {
    Q_OBJECT
public:
    // version() reads the store's data version (-1 when it cannot say);
    // busy() tells that the connection is inside a transaction, which the
    // re-read waits for; changed() re-reads the tables.
    StoreWatch(std::function<qint64()> version, std::function<bool()> busy, std::function<void()> changed);
    ~StoreWatch() override;

    static constexpr int kIntervalMs = 250;
    // The version the tables were last brought up to (a re-read made for
    // another reason counts too).
    void caughtUp(qint64 version) { seen_ = version; }
    // One look now, as the timer takes it; whether the tables re-read.
    bool look();

private:
    std::function<qint64()> version_;
    std::function<bool()> busy_;
    std::function<void()> changed_;
    QTimer* timer_; // see the destructor
    qint64 seen_ = -1;
};

} // namespace zarnel
