#pragma once
// One plix per data folder and per capture block. Two would split the
// block's tests between them (each moves ReadIndex) and write one capture
// journal twice. The first plix holds a lock on each for its whole run
// (flock: the kernel drops it however the process ends, so a plix that was
// killed never blocks the next one) and answers later starts, which ask it
// to come to the front and then end without opening either.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace zarnel {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Holder { Nobody, Folder, Block };

    // Takes the lock of dataFolder and the lock of the block named blockName
    // (files in the user's runtime folder; nothing is written into the data
    // folder). A lock that cannot be had for another reason is let go: the
    // store's and the block's own checks say what is wrong.
    SingleInstance(const QString& dataFolder, const QByteArray& blockName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Which lock another plix holds; Nobody when this plix holds what it could.
    Holder heldElsewhere() const { return other_; }

    // The first plix: called when a later start asks it to come to the front.
    void setRaiseHandler(std::function<void()> raise) { raise_ = std::move(raise); }

    // A later start: asks the plix holding the lock to come to the front;
    // false when it did not answer within ms.
    bool askToRaise(int ms) const;

    // What a later start tells its user, in Portuguese.
    QString refusalText(bool raised) const;

private:
    struct Lock;
    void listen();

    QString dataFolder_;
    QByteArray blockName_;
    std::unique_ptr<Lock> folderLock_;
    std::unique_ptr<Lock> blockLock_;
    Holder other_ = Holder::Nobody;
    QString holderAddress_; // the server of the plix holding the lock, as its lock file says
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};

} // namespace zarnel
