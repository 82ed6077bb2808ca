#pragma once
// The journal of taken capture messages, in a file of its own beside the
// store ("capturajornal.db"), so that opening, browsing and printing never
// write the store and a station's journal stays on the station.
//
// A message taken out of the ring is the only copy of it: the service never
// sends it again. Each one is appended here (committed at once) before it
// leaves the ring. A test is first stored whole in the store and only then
// cleared from the journal; the two files do not commit together, so a crash
// between the two leaves the journal holding a test that is already stored.
// Start-up recognises such a test (IdlePoll's stored check) and drops it,
// so a crash at any moment neither loses nor doubles a test.
//
// The journal also remembers that the rest of a test whose beginning was
// stored at a close (or dropped there) is set aside: the service may still
// send that rest, and it must not become an evaluation at the next start.
#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

class QSqlError;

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
    // The journal file that belongs to a store file.
    static QString fileNameFor(const QString& storeFile);

    // Opens (creating) the journal beside the store. Rows an earlier version
    // kept in the store's own table are moved here and that table dropped.
    // Throws StoreError (Portuguese, naming the file).
    explicit CaptureJournal(Store& store);
    // Opens (creating) the journal file itself.
    explicit CaptureJournal(const QString& fileName);
    ~CaptureJournal();
    CaptureJournal(const CaptureJournal&) = delete;
    CaptureJournal& operator=(const CaptureJournal&) = delete;

    const QString& fileName() const { return fileName_; }

    // Appends one message and commits it. Returns its sequence number.
    // Throws StoreError when the file refuses; nothing was then written.
    qint64 append(int slot, std::span<const uchar> message);

    // Removes every row up to and including seq, committed at once.
    // Throws StoreError.
    void clearThrough(qint64 seq);

    // Whether the rest of a test still in the ring is set aside; with
    // clearTo > 0 the rows up to clearTo go in the same commit. Throws
    // StoreError.
    void setSetAside(bool on, qint64 clearTo = 0);
    bool setAside() const { return setAside_; }

    // Every row, oldest first.
    std::vector<Entry> entries() const;
    bool isEmpty() const;
    // Sequence number of the last row written by this object (0: none).
    qint64 lastSeq() const { return lastSeq_; }
    // The row being handled, or the last one handled: what a recording
    // clears through.
    void setCurrent(qint64 seq) { current_ = seq; }
    qint64 current() const { return current_ ? current_ : lastSeq_; }

    // Closes the file at once, whatever is in progress (a program ending on
    // a signal). Nothing uncommitted is kept; the object is unusable after.
    void abandon();

private:
    void open();
    void moveRowsFrom(Store& store);
    [[noreturn]] void fail(const QString& what, const QSqlError& e) const;

    QString fileName_;
    QString connection_;
    qint64 lastSeq_ = 0;
    qint64 clearedThrough_ = 0;
    qint64 current_ = 0;
    bool setAside_ = false;
};

} // namespace zarnel
