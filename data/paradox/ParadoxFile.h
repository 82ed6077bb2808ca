#pragma once
// One table of another installation, read through pxlib: its header (code
// page, fields, record count), its records in file order and, for memo
// fields, the memo file beside it. The files are opened for reading only.
#include "common/Error.h"
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace zarnel {

// A table file that cannot be read; the text is Portuguese and names the file.
class ParadoxError : public Error {
public:
    explicit ParadoxError(const QString& text) : Error(text) {}
};

enum class ParadoxKind { Integer, Number, Text, Date, Memo, Other };

struct ParadoxField {
    QString name;
    int type = 0;      // pxlib's field type
    int length = 0;    // bytes in the record
    int offset = 0;    // bytes before it in the record
    ParadoxKind kind = ParadoxKind::Other;
    QString typeName;  // as a user knows the type ("A50", "N", "M")
};

class ParadoxFile {
public:
    // Opens the table (and its memo file when memoPath is not empty).
    // Throws ParadoxError: missing, unreadable, not a table, cut short.
    ParadoxFile(const QString& path, const QString& memoPath);
    ~ParadoxFile();
    ParadoxFile(const ParadoxFile&) = delete;
    ParadoxFile& operator=(const ParadoxFile&) = delete;

    const QString& path() const { return path_; }
    QString fileName() const;
    int codePage() const { return codePage_; }
    int recordCount() const { return records_; }
    const QList<ParadoxField>& fields() const { return fields_; }
    // The field's index by name, letter case ignored; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasMemoFile() const { return memo_ != nullptr; }

    // Makes record r (0 first) current. Throws ParadoxError.
    void read(int r);
    // The current record's values; nullopt for an empty field. A memo whose
    // text is in the memo file throws ParadoxError when it cannot be read.
    std::optional<qint64> integer(int field) const;
    std::optional<double> number(int field) const;
    std::optional<QDate> date(int field) const;
    // Text and memo fields as stored, in the table's code page.
    std::optional<QByteArray> bytes(int field) const;

private:
    struct Handles;
    [[noreturn]] void damaged(const QString& what) const;
    QString path_;
    int codePage_ = 0;
    int records_ = 0;
    QList<ParadoxField> fields_;
    QByteArray record_;
    // The records of the block read last, in file order.
    QByteArray block_;
    int blockFirst_ = 0;
    int blockCount_ = 0;
    std::unique_ptr<Handles> h_;
    void* memo_ = nullptr; // the memo file's stream, when open
};

} // namespace zarnel
