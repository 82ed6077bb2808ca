#include "DataExport.h"
#include "ExportError.h"
#include "ExportLines.h"
#include "WholeFile.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "data/KeyBlockReader.h"
#include "data/KeySelect.h"
#include "data/ReadOnlyConnection.h"
#include "data/Store.h"
#include "data/StoreRowReader.h"
#include "data/StoredValue.h"
#include "data/Table.h"
#include <QDir>
#include <QIODevice>
#include <algorithm>
#include <climits>
#include <future>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zarnel {

QString CleanExportText(const QString& text)
{
    // Most texts need no change: shared, not copied.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('\n'))
            out += QLatin1Char('*');
        else
            out += c;
    }
    return out;
}

QByteArray exportLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        line += CleanExportText(fields[i]);
    }
    line += QStringLiteral("\r\n");
    return toCp1252(line);
}

QStringList exportHeading(const Table& t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).displayLabel();
    return out;
}

QStringList exportValues(const Table& t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).displayText();
    return out;
}

ExportFile::ExportFile(const QString& path) : path_(path), file_(std::make_unique<WholeFile>(path))
{
    if (!file_->open())
        throw ExportError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path_), fileErrorReason(file_->error(), path_)));
}

ExportFile::~ExportFile() = default;

void ExportFile::failWriting()
{
    // The temporary file is gone with the failure; an earlier export of that
    // name stays as it was.
    throw ExportError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2 O arquivo não foi gerado.")
                          .arg(QDir::toNativeSeparators(path_), fileErrorReason(file_->error(), path_)));
}

void ExportFile::write(const QByteArray& bytes)
{
    if (!file_->write(bytes))
        failWriting();
}

void ExportFile::commit()
{
    if (!file_->commit())
        failWriting();
}


namespace {

// One cleaned field appended to a line: copies only when it must change.
void appendClean(QString& line, const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            line += CleanExportText(text);
            return;
        }
    }
    line += text;
}

// The display texts of one row, as exportLine writes them, appended to out.
void appendRowLine(QByteArray& out, const Table& t, const Record& r, QString& line)
{
    line.resize(0); // keeps its room for the next line
    for (int f = 0; f < t.fieldCount(); ++f) {
        if (f > 0)
            line += QLatin1Char('\t');
        appendClean(line, t.displayText(f, r.at(f)));
    }
    line += QLatin1String("\r\n");
    appendCp1252(out, line);
}

// The evaluation as the old walk saw it when another program had removed
// it: only its key.
Record removedEvaluation(const Table& maval, qint64 key)
{
    Record r(&maval.def());
    r[maval.def().indexOf(maval.def().keyFields.first())] = int(key);
    return r;
}

// Rows per block: a block's evaluations and splits are read in one go each.
constexpr int kRowsPerBlock = KeyBlockReader::kBlock;

// The export lines of one table's rows whose first key field takes the
// given values, read straight from the store in one statement per block:
// each value's lines, in key order, found by that value.
class BlockLines {
public:
    explicit BlockLines(Table& table) : table_(table), lines_(table)
    {
        const TableDef& def = table.def();
        keyField_ = def.indexOf(def.keyFields.first());
        keyColumn_ = int(lines_.columns().indexOf(def.fields[keyField_].name));
        QStringList cols;
        for (const QString& c : lines_.columns())
            cols << KeySelect::quotedColumn(c);
        select_ = KeySelect(def, cols);
    }
    bool usable() const { return lines_.direct() && keyColumn_ >= 0; }

    // connection: a read-only one of the table's file to read through in
    // another thread; null for the table's own.
    void read(const std::vector<qint64>& keys, sqlite3* connection = nullptr)
    {
        bytes_.clear(); // keeps its room for the next block
        where_.clear();
        wanted_.clear();
        if (keys.empty())
            return;
        wanted_.insert(keys.begin(), keys.end());
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
        const QString select = select_.forKeys(keys, *low, *high, wanted_.size());
        StoreRowReader q = connection ? StoreRowReader(connection, select, table_.def().name)
                                      : StoreRowReader(table_.store(), select, table_.def().name);
        const FieldDef& keyDef = table_.def().fields[keyField_];
        // In key order: the rows of one key come together.
        std::pair<std::size_t, std::size_t>* range = nullptr;
        qint64 rangeKey = 0;
        while (q.next()) {
            qint64 key = 0;
            if (q.kind(keyColumn_) == StoreRowReader::Kind::Integer && q.integer(keyColumn_) >= INT_MIN
                && q.integer(keyColumn_) <= INT_MAX)
                key = q.integer(keyColumn_);
            else
                key = fromStoredValue(keyDef, q.value(keyColumn_)).toLongLong();
            if (!range || key != rangeKey) {
                if (!wanted_.count(key))
                    continue;
                range = &where_.try_emplace(key, bytes_.size(), bytes_.size()).first->second;
                rangeKey = key;
            }
            lines_.appendLine(bytes_, q);
            range->second = bytes_.size();
        }
    }
    // The lines of key; empty when the store has no row of it.
    QByteArrayView linesOf(qint64 key) const
    {
        const auto it = where_.find(key);
        if (it == where_.end())
            return {};
        return bytes_.view(it->second.first, it->second.second);
    }
    bool has(qint64 key) const { return where_.count(key) > 0; }

private:
    Table& table_;
    ExportLines lines_;
    int keyField_ = 0;
    int keyColumn_ = -1;
    KeySelect select_;
    ExportBytes bytes_;
    std::unordered_set<qint64> wanted_;
    std::unordered_map<qint64, std::pair<std::size_t, std::size_t>> where_;
};

} // namespace

bool writeEvaluationExport(ExportFile& out, Table& maval, Table& saval, const QList<int>& rows,
                           const ExportProgress& progress)
{
    if (rows.isEmpty())
        return true;
    const QByteArray evHeading = exportLine(exportHeading(maval));
    const QByteArray splitHeading = exportLine(exportHeading(saval));
    // Read straight from the store in blocks: the tables do not move row by
    // row (no detail re-read per evaluation). saval is maval's detail by the
    // evaluation number, in key order.
    KeyBlockReader evaluations(maval);
    KeyBlockReader splits(saval);
    BlockLines evaluationLines(maval);
    BlockLines splitLines(saval);
    BlockLines sideSplitLines(saval);
    // Lines written from the stored values when both tables allow it;
    // otherwise from their rows as Records.
    const bool direct = evaluationLines.usable() && splitLines.usable();
    // Most of a block's splits are read and written in a thread of their
    // own, over a connection of their own, while this one does the
    // evaluations and the rest of the splits. A block was always read in
    // separate statements, each seeing the store as committed when it
    // started, so the lines are those one connection would write.
    std::optional<ReadOnlyConnection> side;
    if (direct && ReadOnlyConnection::usableFor(saval.store())) {
        side.emplace(saval.store().fileName());
        if (!side->handle())
            side.reset();
    }
    // The keys first: the progress box runs the event loop, where the
    // table may follow another program's commit and its rows move.
    std::vector<qint64> allKeys;
    allKeys.reserve(size_t(rows.size()));
    for (int r : rows)
        allKeys.push_back(maval.keyAt(r)[0]);
    QString line;
    const int total = int(rows.size());
    int done = 0;
    if (progress && !progress(0, total))
        return false;
    QByteArray block;
    while (done < total) {
        const int count = std::min(kRowsPerBlock, total - done);
        std::vector<qint64> keys;
        keys.reserve(size_t(count));
        for (int i = done; i < done + count; ++i)
            keys.push_back(allKeys[size_t(i)]);
        block.truncate(0); // keeps its room
        if (direct) {
            // The thread's share: the first three fifths of the keys.
            const size_t sideCount = side ? keys.size() * 3 / 5 : 0;
            const std::vector<qint64> sideKeys(keys.begin(), keys.begin() + std::ptrdiff_t(sideCount));
            const std::vector<qint64> ownKeys(keys.begin() + std::ptrdiff_t(sideCount), keys.end());
            std::future<void> sideRead;
            if (!sideKeys.empty())
                sideRead = std::async(std::launch::async, [&] { sideSplitLines.read(sideKeys, side->handle()); });
            evaluationLines.read(keys);
            splitLines.read(ownKeys);
            if (sideRead.valid())
                sideRead.get();
            for (size_t i = 0; i < keys.size(); ++i) {
                const qint64 key = keys[i];
                block += evHeading;
                if (evaluationLines.has(key))
                    block += evaluationLines.linesOf(key);
                else
                    appendRowLine(block, maval, removedEvaluation(maval, key), line);
                block += splitHeading;
                block += (i < sideCount ? sideSplitLines : splitLines).linesOf(key);
            }
        } else {
            const auto evRows = evaluations.read(keys);
            const auto splitRows = splits.read(keys);
            for (size_t i = 0; i < keys.size(); ++i) {
                block += evHeading;
                appendRowLine(block, maval, evRows[i].empty() ? removedEvaluation(maval, keys[i]) : evRows[i].front(),
                              line);
                block += splitHeading;
                for (const Record& s : splitRows[i])
                    appendRowLine(block, saval, s, line);
            }
        }
        out.write(block);
        done += count;
        if (progress && !progress(done, total))
            return false;
    }
    // The last evaluation written is the current one, as after a walk.
    if (!maval.findKey(int(allKeys.back())))
        maval.moveTo(rows.last());
    return true;
}

} // namespace zarnel
