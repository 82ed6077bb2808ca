#pragma once
// Export lines of stored rows written straight from the store's values: each
// field's display text as the table shows it, cleaned as an export cleans
// it, in Windows-1252. Numbers and plain texts are written directly, without
// a Record or a QString per value (an export of a million evaluations
// writes tens of millions of values); anything else (dates, a field's own
// text event, an odd stored value) goes through the table's own conversion,
// so the bytes are those a walk over the table would write.
#include "common/TextFormats.h"
#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

namespace zarnel {

class Table;
class StoreRowReader;

// The bytes of an export being assembled, appended in place: an export
// appends tens of millions of small pieces.
class ExportBytes {
public:
    // Room for n more bytes at the end; commit what was written there.
    char* room(std::size_t n)
    {
        if (size_ + n > buf_.size())
            buf_.resize(std::max(buf_.size() * 2, size_ + n + 4096));
        return buf_.data() + size_;
    }
    void commit(const char* end) { size_ = std::size_t(end - buf_.data()); }
    void append(const char* p, std::size_t n)
    {
        std::memcpy(room(n), p, n);
        size_ += n;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), std::size_t(bytes.size())); }
    void append(char c)
    {
        *room(1) = c;
        ++size_;
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    QByteArrayView view(std::size_t from = 0, std::size_t to = std::size_t(-1)) const
    {
        return QByteArrayView(buf_.data() + from, qsizetype(std::min(to, size_) - from));
    }

private:
    std::vector<char> buf_;
    std::size_t size_ = 0;
};

class ExportLines {
public:
    explicit ExportLines(const Table& table);

    // False when the table fills fields itself (calculated fields): its
    // rows must then be read as Records.
    bool direct() const { return direct_; }
    // The stored columns a row must have, in this order, for appendLine.
    const QStringList& columns() const { return columns_; }
    // The line of the reader's current row, CR LF included.
    void appendLine(ExportBytes& out, const StoreRowReader& row) const;

private:
    enum class Kind { Table, Integer, Number, Text, Date, Fixed };
    struct Column {
        int field = 0;
        int stored = -1; // column of the reader; -1 for a field not stored
        Kind kind = Kind::Table;
        NumberPicture picture{QString()};
        bool pictured = false; // an Integer with a display format
        QByteArray fixed;      // Fixed: the text of a field not stored
    };
    void appendByTable(ExportBytes& out, const Column& c, const StoreRowReader& row) const;

    const Table& table_;
    std::vector<Column> fields_;
    QStringList columns_;
    bool direct_ = true;
};

} // namespace zarnel
