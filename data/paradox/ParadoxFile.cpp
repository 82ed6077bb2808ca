/*
 * Reads a legacy table file record by record through pxlib. The constructor opens the file, checks
 * the header against the file's size before trusting it, and lays out each field's offset in the
 * record. When a memo file is given, it also sets up a blob reader with its own read, seek and
 * tell. read(r) loads one record into record_, fetching its whole block at once with pread and
 * serving later records of the same block from that copy. The typed getters decode fields of that
 * current record, giving nullopt for an empty field. Each damage found is thrown as a ParadoxError
 * with a Portuguese message.
 */
#include "ParadoxFile.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
extern "C" {
#include <paradox.h>
}

namespace zarnel {

namespace {

// Days from 1 January of year 1 (day 1) to the serial day number pxlib's
// calendar functions take.
constexpr long kSerialDayOfYearOne = 1721425;
constexpr qint64 kSmallestHeader = 0x58;

struct TypeInfo {
    ParadoxKind kind;
    const char* name;
};

// Maps pxlib's field type codes to the kind the importer handles and a short name for reports. An
// unknown code becomes Other, named "?".
TypeInfo typeInfo(int type)
{
    switch (type) {
    case pxfAlpha: return {ParadoxKind::Text, "A"};
    case pxfDate: return {ParadoxKind::Date, "D"};
    case pxfTimestamp: return {ParadoxKind::Date, "@"};
    case pxfShort: return {ParadoxKind::Integer, "S"};
    case pxfLong: return {ParadoxKind::Integer, "I"};
    case pxfAutoInc: return {ParadoxKind::Integer, "+"};
    case pxfNumber: return {ParadoxKind::Number, "N"};
    case pxfCurrency: return {ParadoxKind::Number, "$"};
    case pxfMemoBLOb: return {ParadoxKind::Memo, "M"};
    case pxfFmtMemoBLOb: return {ParadoxKind::Memo, "F"};
    case pxfLogical: return {ParadoxKind::Other, "L"};
    case pxfBLOb: return {ParadoxKind::Other, "B"};
    case pxfOLE: return {ParadoxKind::Other, "O"};
    case pxfGraphic: return {ParadoxKind::Other, "G"};
    case pxfTime: return {ParadoxKind::Other, "T"};
    case pxfBCD: return {ParadoxKind::Other, "#"};
    case pxfBytes: return {ParadoxKind::Other, "Y"};
    default: return {ParadoxKind::Other, "?"};
    }
}

} // namespace

// Owns the pxlib document and both FILE handles. The destructor closes and deletes the document
// before closing the files it reads.
struct ParadoxFile::Handles {
    pxdoc_t* doc = nullptr;
    FILE* table = nullptr;
    FILE* memo = nullptr;
    pxstream_t memoStream{};
    // Set by memoRead when the memo file ends early. It reaches memoRead as the document's
    // error-handler user data and is cleared before each memo field is read.
    bool shortRead = false;
    ~Handles()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
        if (memo)
            std::fclose(memo);
        if (table)
            std::fclose(table);
    }
};

namespace {

void ignoreMessage(pxdoc_t*, int, const char*, void*)
{
    // Failures are told by the calls' results, in Portuguese, by the caller.
}

// The memo file is read through these instead of pxlib's own opening of
// it, which overruns a buffer of its own while it lists the file's blocks.
// A read past the end gives zeros and marks the file as cut short.
size_t memoRead(pxblob_t* blob, pxstream_t* s, size_t n, void* buffer)
{
    // Always reports the full n to pxlib, zero-filling whatever the file lacked. The shared flag
    // is how bytes() learns that the read fell short.
    const size_t got = std::fread(buffer, 1, n, s->s.fp);
    if (got < n) {
        std::memset(static_cast<char*>(buffer) + got, 0, n - got);
        *static_cast<bool*>(blob->pxdoc->errorhandler_user_data) = true;
    }
    return n;
}

int memoSeek(pxblob_t*, pxstream_t* s, long offset, int whence) { return std::fseek(s->s.fp, offset, whence); }

long memoTell(pxblob_t*, pxstream_t* s) { return std::ftell(s->s.fp); }

// pxlib 0.6.8 tells an empty long integer (and date) by comparing eight
// bytes of its four-byte copy of the field, so it never finds one empty: an
// empty field is all zero bytes, which no stored value is.
bool emptyField(const char* at, int length)
{
    for (int i = 0; i < length; ++i)
        if (at[i] != 0)
            return false;
    return true;
}

FILE* openForReading(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

} // namespace

ParadoxFile::ParadoxFile(const QString& path, const QString& memoPath)
    : path_(path), h_(std::make_unique<Handles>())
{
    const QFileInfo info(path);
    // A missing file and an unreadable file each get their own message before anything is parsed.
    if (!info.isFile())
        throw ParadoxError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(fileName()));
    h_->table = openForReading(path);
    if (!h_->table)
        throw ParadoxError(QStringLiteral("O arquivo \"%1\" não pode ser lido (sem permissão de leitura?).").arg(fileName()));
    // A file shorter than this is refused before pxlib reads it.
    if (info.size() < kSmallestHeader)
        damaged(QStringLiteral("o arquivo é curto demais para uma tabela"));

    PX_boot();
    // The shortRead flag becomes the error handler's user data, which is where memoRead finds it
    // through the blob's document.
    h_->doc = PX_new3(ignoreMessage, nullptr, nullptr, nullptr, &h_->shortRead);
    if (!h_->doc)
        throw ParadoxError(QStringLiteral("Sem memória para ler \"%1\".").arg(fileName()));
    if (PX_open_fp(h_->doc, h_->table) < 0) {
        // Deleted and nulled here, so the Handles destructor never calls PX_close on a document
        // that did not open. damaged then throws.
        PX_delete(h_->doc);
        h_->doc = nullptr;
        damaged(QStringLiteral("o cabeçalho não é o de uma tabela"));
    }
    const pxhead_t* head = h_->doc->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        damaged(QStringLiteral("o arquivo não é uma tabela de dados (é um índice?)"));
    // px_maxtablesize counts kilobytes, so 4 gives blocks of 4096 bytes.
    const qint64 blockSize = qint64(head->px_maxtablesize) * 1024;
    if (blockSize <= 0 || head->px_recordsize <= 0 || head->px_numfields <= 0 || head->px_headersize <= 0)
        damaged(QStringLiteral("o cabeçalho não é o de uma tabela"));
    // The header's blocks must fit in the file. A 2048-byte header with 10 blocks of 4096 needs at
    // least 43008 bytes.
    if (qint64(head->px_headersize) + qint64(head->px_fileblocks) * blockSize > info.size())
        damaged(QStringLiteral("o arquivo está incompleto (cortado)"));
    // Six bytes of each block are not counted as records. 4096-byte blocks with 100-byte records
    // hold (4096 - 6) / 100 = 40 records, so 10 blocks allow at most 400.
    const qint64 perBlock = (blockSize - 6) / head->px_recordsize;
    if (head->px_numrecords < 0 || head->px_numrecords > qint64(head->px_fileblocks) * perBlock)
        damaged(QStringLiteral("o cabeçalho conta mais registros do que o arquivo guarda"));
    codePage_ = head->px_doscodepage;
    records_ = head->px_numrecords;

    // Fields lie back to back in header order, so each offset is the sum of the lengths before it,
    // and the total must equal the record size.
    int offset = 0;
    for (int i = 0; i < PX_get_num_fields(h_->doc); ++i) {
        const pxfield_t* f = PX_get_field(h_->doc, i);
        ParadoxField d;
        d.name = QString::fromLatin1(f->px_fname);
        d.type = static_cast<unsigned char>(f->px_ftype);
        d.length = f->px_flen;
        d.offset = offset;
        const TypeInfo t = typeInfo(d.type);
        d.kind = t.kind;
        d.typeName = QString::fromLatin1(t.name);
        // Text types carry their length in the name, as in "A20".
        if (d.type == pxfAlpha)
            d.typeName += QString::number(d.length);
        offset += f->px_flen;
        fields_.append(d);
    }
    if (offset != head->px_recordsize)
        damaged(QStringLiteral("os campos não somam o tamanho do registro"));
    record_.resize(head->px_recordsize);

    // With no memo path no blob is set up, and bytes() reports a missing memo file if pxlib then
    // fails on a memo field.
    if (memoPath.isEmpty())
        return;
    const QFileInfo memoInfo(memoPath);
    h_->memo = openForReading(memoPath);
    if (!h_->memo)
        throw ParadoxError(QStringLiteral("O arquivo de memorandos \"%1\" não pode ser lido.").arg(memoInfo.fileName()));
    // A memo file that is not a whole, non-zero number of 4096-byte blocks is refused before any
    // read.
    if (memoInfo.size() < 4096 || memoInfo.size() % 4096 != 0)
        throw ParadoxError(QStringLiteral("O arquivo de memorandos \"%1\" está danificado ou incompleto; "
                                          "nada foi importado.")
                               .arg(memoInfo.fileName()));
    pxblob_t* blob = PX_new_blob(h_->doc);
    if (!blob)
        throw ParadoxError(QStringLiteral("Sem memória para ler \"%1\".").arg(memoInfo.fileName()));
    h_->memoStream.type = pxfIOFile;
    h_->memoStream.mode = pxfFileRead;
    // The stream does not close its file; the FILE stays with Handles, whose destructor closes it.
    h_->memoStream.close = px_false;
    h_->memoStream.s.fp = h_->memo;
    blob->mb_stream = &h_->memoStream;
    blob->read = memoRead;
    blob->seek = memoSeek;
    blob->tell = memoTell;
    memo_ = blob;
}

ParadoxFile::~ParadoxFile() = default;

QString ParadoxFile::fileName() const { return QFileInfo(path_).fileName(); }

void ParadoxFile::damaged(const QString& what) const
{
    throw ParadoxError(QStringLiteral("O arquivo \"%1\" está danificado: %2; nada foi importado.").arg(fileName(), what));
}

int ParadoxFile::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ParadoxFile::read(int r)
{
    const int size = int(record_.size());
    // Served from the cached block when r falls inside it. blockCount_ of 0 matches no record.
    if (r >= blockFirst_ && r < blockFirst_ + blockCount_) {
        std::memcpy(record_.data(), block_.constData() + qsizetype(r - blockFirst_) * size, size_t(size));
        return;
    }
    // pxlib finds a record by walking its list of blocks from the first one,
    // which makes a pass over a table of a million splits take minutes: it
    // is asked once per block where the block's records lie, and the block's
    // records are then taken together.
    int deleted = 0;
    pxdatablockinfo_t info{};
    // One pxlib lookup places r within its block: recno is its index there and recordpos its byte
    // position. Both are checked before they are used.
    if (!PX_get_record2(h_->doc, r, record_.data(), &deleted, &info) || info.numrecords <= 0 || info.recno < 0
        || info.recno >= info.numrecords)
        damaged(QStringLiteral("o registro %1 não pode ser lido").arg(r + 1));
    // If r is 45 at index 5 of a 40-record block, the block starts at record 40. With 70 records
    // in the table, it holds min(40, 70 - 40) = 30 of them.
    blockFirst_ = r - info.recno;
    blockCount_ = std::min(info.numrecords, records_ - blockFirst_);
    block_.resize(qsizetype(blockCount_) * size);
    // Steps back from r's position to the block's first record. recordpos 8806 with recno 5 and
    // 100-byte records reads from 8306.
    const off_t from = off_t(info.recordpos) - off_t(info.recno) * size;
    if (::pread(fileno(h_->table), block_.data(), size_t(block_.size()), from) != ssize_t(block_.size())) {
        // Cleared so the partly filled cache is never used for a later record.
        blockCount_ = 0;
        damaged(QStringLiteral("o bloco do registro %1 está incompleto").arg(r + 1));
    }
}

std::optional<qint64> ParadoxFile::integer(int field) const
{
    const ParadoxField& f = fields_[field];
    char* at = const_cast<char*>(record_.constData()) + f.offset;
    // Short fields rely on pxlib's own empty test. Longer integer fields are first tested for
    // all-zero bytes.
    if (f.type == pxfShort) {
        short v = 0;
        const int r = PX_get_data_short(h_->doc, at, f.length, &v);
        if (r < 0)
            damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
        // pxlib's result of 0 is taken as an empty value, and a negative one as an unreadable
        // field.
        return r == 0 ? std::nullopt : std::optional<qint64>(v);
    }
    if (emptyField(at, f.length))
        return std::nullopt;
    long v = 0;
    const int r = PX_get_data_long(h_->doc, at, f.length, &v);
    if (r < 0)
        damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
    return r == 0 ? std::nullopt : std::optional<qint64>(v);
}

std::optional<double> ParadoxFile::number(int field) const
{
    const ParadoxField& f = fields_[field];
    double v = 0;
    const int r = PX_get_data_double(h_->doc, const_cast<char*>(record_.constData()) + f.offset, f.length, &v);
    if (r < 0)
        damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
    return r == 0 ? std::nullopt : std::optional<double>(v);
}

std::optional<QDate> ParadoxFile::date(int field) const
{
    const ParadoxField& f = fields_[field];
    char* at = const_cast<char*>(record_.constData()) + f.offset;
    long days = 0;
    if (f.type == pxfTimestamp) {
        double ms = 0;
        const int r = PX_get_data_double(h_->doc, at, f.length, &ms);
        if (r < 0)
            damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
        if (r == 0)
            return std::nullopt;
        // Timestamps hold milliseconds. Dividing by 86400000 ms per day truncates to whole days,
        // so a day and a half gives day 1.
        days = long(ms / 86400000.0);
    } else {
        if (emptyField(at, f.length))
            return std::nullopt;
        const int r = PX_get_data_long(h_->doc, at, f.length, &days);
        if (r < 0)
            damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
        if (r == 0)
            return std::nullopt;
    }
    int y = 0, m = 0, d = 0;
    // Day 1 is 1 January of year 1, so adding the offset gives the serial day that
    // PX_SdnToGregorian takes.
    PX_SdnToGregorian(days + kSerialDayOfYearOne, &y, &m, &d);
    const QDate date(y, m, d);
    if (!date.isValid())
        return QDate(); // present but no date: judged by the caller
    return date;
}

std::optional<QByteArray> ParadoxFile::bytes(int field) const
{
    const ParadoxField& f = fields_[field];
    char* at = const_cast<char*>(record_.constData()) + f.offset;
    // Text fields are read from the record itself. Every other kind that reaches here is read as a
    // memo through the blob reader.
    if (f.kind == ParadoxKind::Text) {
        char* value = nullptr;
        const int r = PX_get_data_alpha(h_->doc, at, f.length, &value);
        if (r < 0)
            damaged(QStringLiteral("o campo %1 não pode ser lido").arg(f.name));
        if (r == 0 || !value)
            return std::nullopt;
        // Cut at the first NUL within the field's length, then freed with the document's own
        // allocator.
        QByteArray out(value, qsizetype(qstrnlen(value, size_t(f.length))));
        h_->doc->free(h_->doc, value);
        return out;
    }
    // Memo fields under 10 bytes are refused before pxlib reads them.
    if (f.length < 10)
        damaged(QStringLiteral("o campo de memorando %1 é curto demais").arg(f.name));
    // Cleared for each field, so an earlier field's short read does not condemn this one.
    h_->shortRead = false;
    char* value = nullptr;
    int mod = 0, blobSize = 0;
    const int r = PX_get_data_blob(h_->doc, at, f.length, &mod, &blobSize, &value);
    // A failure with no memo file set up is reported as the file missing. With one set up, the
    // same failure is reported as damage below.
    if (r < 0 && !memo_)
        throw ParadoxError(QStringLiteral("Falta o arquivo de memorandos da tabela \"%1\" (o campo %2 guarda o "
                                          "texto nele); nada foi importado.")
                               .arg(fileName(), f.name));
    // Damage means any failure, a read past the memo file's end, or a non-empty blob that came
    // back without data. pxlib's buffer is freed before the throw.
    if (r < 0 || h_->shortRead || (r > 0 && !value && blobSize > 0)) {
        if (value)
            h_->doc->free(h_->doc, value);
        throw ParadoxError(QStringLiteral("O arquivo de memorandos da tabela \"%1\" está danificado ou incompleto "
                                          "(campo %2); nada foi importado.")
                               .arg(fileName(), f.name));
    }
    if (r == 0 || !value)
        return std::nullopt;
    // Kept at pxlib's size rather than cut at a NUL, as text fields are.
    QByteArray out(value, blobSize);
    h_->doc->free(h_->doc, value);
    return out;
}

} // namespace zarnel
