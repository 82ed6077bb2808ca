#pragma once
// The journal of taken capture messages, kept in the store.
//
// A message taken out of the ring is the only copy of it: the service never
// sends it again. Each one is appended here (committed at once) before it
// leaves the ring, and the rows of a test go in the transaction that records
// it, so a crash of plix at any moment leaves every delivered message either
// in the ring, in the journal or in a stored evaluation. Start-up replays the
// journal before anything new is taken.
#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

namespace zarnel {

class Store;

class CaptureJournal {
public:
    struct Entry {
        qint64 seq = 0;
        int slot = 0;       // ring slot the message was taken from
        QByteArray bytes;
    };

    static QString tableName() { return QStringLiteral("capturajornal"); }

    // Creates the journal table when the store has none. Throws StoreError.
    explicit CaptureJournal(Store& store);

    // Appends one message and commits it (inside an open transaction it is
    // part of that one). Returns its sequence number. Throws StoreError when
    // the store refuses; nothing was then written.
    qint64 append(int slot, std::span<const uchar> message);

    // Removes every row up to and including seq. Inside an open transaction
    // it is part of that one; otherwise committed at once. Throws StoreError.
    void clearThrough(qint64 seq);

    // Every row, oldest first.
    std::vector<Entry> entries() const;
    bool isEmpty() const;
    // Sequence number of the last row written by this object (0: none).
    qint64 lastSeq() const { return lastSeq_; }
    // The row being handled, or the last one handled: what a recording
    // clears through.
    void setCurrent(qint64 seq) { current_ = seq; }
    qint64 current() const { return current_ ? current_ : lastSeq_; }

private:
    Store& store_;
    qint64 lastSeq_ = 0;
    qint64 clearedThrough_ = 0;
    qint64 current_ = 0;
};

} // namespace zarnel
