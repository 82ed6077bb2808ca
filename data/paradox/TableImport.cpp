/*
 * Imports the five tables of a folder of Paradox files into the store, and produces a report of
 * what was taken, refused or clashed. LegacyFiles::find locates each schema table's files, and Run
 * reads every table in memory and judges each row. The catalogues come first, then the splits
 * (sorted by evaluation and sequence), then the evaluations, which are checked against their
 * splits. Only then does Run write the rows that survived, all inside one transaction, so that any
 * failure or cancellation leaves the store untouched and zeroes every imported count. A dry run
 * stops after judging and writes nothing.
 */
#include "TableImport.h"
#include "DerivedCheck.h"
#include "TableSource.h"
#include "data/DatasetError.h"
#include "data/Schema.h"
#include "data/SqlErrorText.h"
#include "data/Store.h"
#include "data/StoreRowWriter.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace zarnel {

// Collects every problem rather than stopping at the first, except when the folder itself is
// missing or unreadable. In that case the table list stays empty.
LegacyFiles LegacyFiles::find(const QString& folder)
{
    LegacyFiles out;
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        out.problems << QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder));
        return out;
    }
    if (!QFileInfo(folder).isReadable()) {
        out.problems << QStringLiteral("A pasta \"%1\" não pode ser lida.").arg(QDir::toNativeSeparators(folder));
        return out;
    }
    // Groups the folder's files by lower-cased name so that a table is found whatever its letter
    // case, while case-only duplicates remain visible.
    QHash<QString, QStringList> byLowerName;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        byLowerName[name.toLower()] << name;
    // One file of each name: two that differ only in letter case would
    // leave the choice to chance.
    auto one = [&](const QString& lower, QString& path) {
        const QStringList names = byLowerName.value(lower);
        if (names.size() > 1) {
            QStringList sorted = names;
            sorted.sort();
            out.problems << QStringLiteral("Há mais de um arquivo %1 na pasta (%2); deixe apenas um.")
                                .arg(lower, sorted.join(QStringLiteral(", ")));
            return;
        }
        if (!names.isEmpty())
            path = dir.filePath(names.first());
    };
    for (const TableDef& def : schema::all()) {
        Table t;
        t.name = def.name;
        one(def.name + QStringLiteral(".db"), t.path);
        one(def.name + QStringLiteral(".mb"), t.memo);
        one(def.name + QStringLiteral(".px"), t.index);
        // A table file that exists twice in different letter case has already been reported by
        // one(), so it is not also reported as missing.
        if (t.path.isEmpty() && !byLowerName.value(def.name + QStringLiteral(".db")).size())
            out.problems << QStringLiteral("Falta a tabela \"%1.db\" na pasta.").arg(def.name);
        out.tables << t;
    }
    return out;
}

namespace {

// Thrown from Progress::tell when the callback answers false; Run::go turns it into a Cancelled
// outcome.
struct Cancelled {};

// Counts rows for the caller's callback. The total grows twice: by every file record in open(),
// then by the rows to write in write().
class Progress {
public:
    explicit Progress(const ImportProgress& f) : f_(f) {}
    void grow(qint64 n) { total_ += n; }
    void step()
    {
        ++done_;
        // The callback is asked only once every 1024 steps, so a run of millions of splits calls
        // it a few thousand times.
        if ((done_ & 1023) == 0)
            tell();
    }
    void tell()
    {
        // The done count is clamped to the total, so the callback never sees more than 100%.
        if (f_ && !f_(std::min(done_, total_), total_))
            throw Cancelled{};
    }
    // Reports completion; the callback's answer is ignored here, because by then there is nothing
    // left to cancel.
    void finish()
    {
        done_ = total_;
        if (f_)
            f_(done_, total_);
    }

private:
    // Held by reference, so the caller's callback must outlive the Run; importTables keeps it
    // alive for the whole call.
    const ImportProgress& f_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

// Shifts a reason up by one so that 0 can mean "no problem" in the quint8 problem fields; reasonOf
// undoes the shift.
quint8 code(SkipReason r) { return quint8(int(r) + 1); }
SkipReason reasonOf(quint8 c) { return SkipReason(int(c) - 1); }

// The numbers the store holds in one key column.
QSet<int> storedKeys(Store& store, const QString& table, const QString& column)
{
    QSet<int> keys;
    QSqlQuery q(store.db());
    q.setForwardOnly(true);
    // Table and column names are lower-cased for the store. NULL keys are skipped, so they never
    // count as clashes.
    if (!q.exec(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(column.toLower(), table.toLower())))
        throw StoreError(QStringLiteral("Não foi possível ler a tabela %1 do banco de dados \"%2\": %3")
                             .arg(table, store.fileName(), sqlErrorText(q.lastError())));
    while (q.next())
        if (!q.value(0).isNull())
            keys.insert(q.value(0).toInt());
    return keys;
}

// A catalogue table, small enough to keep whole between reading and writing.
struct CatalogueRow {
    int fileRow = 0;
    int key = 0;
    // 0 while the row is importable, otherwise code() of the reason that refuses it.
    quint8 problem = 0;
    QVariantList values;
};

// A split kept from reading to writing in 80 bytes: the saval table of a
// lab's years holds millions of them.
constexpr int kSplitColumns = 12;
// Where each stored column of saval lives: >= 0 an integer, < 0 a number (~index).
constexpr int kSplitSlot[kSplitColumns] = {0, 1, 2, 3, ~0, ~1, ~2, 4, 5, ~3, ~4, ~5};

// Column c of saval goes to ints[kSplitSlot[c]] when the slot is >= 0, and to numbers[~slot]
// otherwise. For example, column 4 has slot ~0 = -1 and lands in numbers[0], while column 7 has
// slot 4 and lands in ints[4].
struct PackedSplit {
    qint32 ints[6] = {};
    double numbers[6] = {};
    qint32 fileRow = 0;
    // Bit c set means column c is NULL. The 12 columns fit in 16 bits; bit 0 is the evaluation and
    // bit 1 the sequence.
    quint16 nulls = 0;
    quint8 problem = 0;
    // Columns 0 and 1, the split's key. A NULL key part reads as 0 here, so callers check the
    // nulls bits before trusting it.
    int evaluation() const { return ints[0]; }
    int sequence() const { return ints[1]; }

    void pack(const QVariantList& v)
    {
        for (int c = 0; c < kSplitColumns; ++c) {
            if (v[c].isNull()) {
                nulls |= quint16(1u << c);
                continue;
            }
            if (kSplitSlot[c] >= 0)
                ints[kSplitSlot[c]] = v[c].toInt();
            else
                numbers[~kSplitSlot[c]] = v[c].toDouble();
        }
    }
    void unpack(QVariantList& v) const
    {
        v.resize(kSplitColumns);
        for (int c = 0; c < kSplitColumns; ++c) {
            if (nulls & (1u << c))
                v[c] = QVariant();
            else if (kSplitSlot[c] >= 0)
                v[c] = ints[kSplitSlot[c]];
            else
                v[c] = numbers[~kSplitSlot[c]];
        }
    }
    // Reads an integer slot as a double as well, so that stored() and the checks see one type.
    std::optional<double> number(int column) const
    {
        if (nulls & (1u << column))
            return std::nullopt;
        return kSplitSlot[column] >= 0 ? double(ints[kSplitSlot[column]]) : numbers[~kSplitSlot[column]];
    }
    StoredSplit stored() const
    {
        StoredSplit s;
        s.sequence = sequence();
        // Metres and time are whole numbers in StoredSplit, so a NULL becomes 0 there, while the
        // other figures keep NULL as nullopt.
        s.metres = int(number(2).value_or(0));
        s.timeMs = int(number(3).value_or(0));
        s.ms = number(4);
        s.kmh = number(5);
        s.acceleration = number(6);
        s.metresAcc = number(7);
        s.timeAcc = number(8);
        s.msAcc = number(9);
        s.kmhAcc = number(10);
        s.accelerationAcc = number(11);
        return s;
    }
};
// 6 ints (24 bytes), 6 doubles (48), the file row (4), nulls (2) and problem (1) make 79 bytes,
// padded to 80 for the doubles' alignment.
static_assert(sizeof(PackedSplit) <= 80);

// Orders by evaluation, then sequence, then file row, so duplicates stay in file order and the
// sort gives one result for the same file.
bool splitBefore(const PackedSplit& a, const PackedSplit& b)
{
    if (a.evaluation() != b.evaluation())
        return a.evaluation() < b.evaluation();
    if (a.sequence() != b.sequence())
        return a.sequence() < b.sequence();
    return a.fileRow < b.fileRow;
}

// Only the key and state of a maval row are kept. write() reads its values again from the file.
struct Evaluation {
    int key = 0;
    int fileRow = 0;
    quint8 problem = 0;
};

// One import. go() calls open, then the reads, then judgeEvaluations, then write, in that order:
// readEvaluations searches the sorted splits, and judgeEvaluations needs both lists complete.
class Run {
public:
    Run(const QString& folder, Store& store, const ImportOptions& options, const ImportProgress& progress)
        : folder_(folder), store_(store), options_(options), progress_(progress)
    {
        report_.folder = folder;
        report_.store = store.fileName();
    }
    ImportReport go();

private:
    void open();
    void readCatalogue(int t);
    void readSplits();
    void readEvaluations();
    void judgeEvaluations();
    void write();
    void writeCatalogue(int t);
    void problem(TableReport& r, int fileRow, const QString& key, SkipReason reason, const QString& detail);
    StoredTotals totalsOf(const QVariantList& v) const;

    QString folder_;
    Store& store_;
    ImportOptions options_;
    Progress progress_;
    ImportReport report_;
    std::vector<std::unique_ptr<TableSource>> sources_; // in schema order
    // Index 0–2 are the three catalogues; index 3 joins the evaluation numbers of maval and saval.
    QList<QSet<int>> stored_;                            // keys the store holds, per catalogue and maval
    QList<std::vector<CatalogueRow>> catalogues_;
    std::vector<PackedSplit> splits_;
    // Holds the text for InvalidValue and RepeatedKey splits; judgeEvaluations replaces it for
    // Orphan and RelatedSkipped.
    QHash<int, QString> splitDetails_; // file row -> what is wrong
    std::vector<Evaluation> evaluations_;
    QHash<int, QString> evaluationDetails_;
};

// Indices into sources_, report_.tables and stored_, which follow the order of schema::all().
enum TableIndex { Protocolos, Grupos, Avaliados, Maval, Saval };

void Run::problem(TableReport& r, int fileRow, const QString& key, SkipReason reason, const QString& detail)
{
    r.problems.append({fileRow, key, reason, detail});
}

void Run::open()
{
    // Every file problem found is joined into one error, and nothing is opened when there is any.
    const LegacyFiles files = LegacyFiles::find(folder_);
    if (!files.problems.isEmpty())
        throw ParadoxError(files.problems.join(QLatin1Char('\n')) + QStringLiteral("\nNada foi importado."));
    const QList<TableDef> defs = schema::all();
    for (int t = 0; t < defs.size(); ++t) {
        sources_.push_back(std::make_unique<TableSource>(files.tables[t].path, files.tables[t].memo, defs[t]));
        TableReport r;
        r.table = defs[t].name;
        r.file = sources_.back()->file().fileName();
        r.codePage = sources_.back()->codePage();
        r.missingFields = sources_.back()->missingFields();
        report_.tables << r;
        // The first share of the progress total: one step for each record read in the reading
        // passes.
        progress_.grow(sources_.back()->file().recordCount());
    }
}

void Run::readCatalogue(int t)
{
    TableSource& src = *sources_[t];
    TableReport& rep = report_.tables[t];
    // A catalogue is keyed by the first of its key fields alone.
    const int keyColumn = int(src.columns().indexOf(src.def().keyFields.first()));
    std::vector<CatalogueRow>& rows = catalogues_[t];
    QHash<int, int> seen;
    for (int r = 0; r < src.file().recordCount(); ++r) {
        progress_.step();
        src.file().read(r);
        CatalogueRow row;
        row.fileRow = r + 1;
        QString why;
        // A row that cannot be converted is still kept and counted, with its key when that could
        // be read and 0 otherwise, so the report can name it.
        if (!src.convert(row.values, why)) {
            row.problem = code(SkipReason::InvalidValue);
            const QVariant k = row.values.value(keyColumn);
            row.key = k.isNull() ? 0 : k.toInt();
            problem(rep, row.fileRow, k.isNull() ? QString() : QString::number(row.key), SkipReason::InvalidValue, why);
            // A refused row is never written, so its values are dropped to save memory.
            row.values.clear();
            rows.push_back(std::move(row));
            continue;
        }
        row.key = row.values[keyColumn].toInt();
        // Only convertible rows count toward repeats, so a bad row never makes a good row with the
        // same key a repeat.
        ++seen[row.key];
        rows.push_back(std::move(row));
    }
    rep.read = int(rows.size());
    for (CatalogueRow& row : rows) {
        if (row.problem)
            continue;
        // Every row of a repeated key is refused, not just the later ones. For example, key 12 in
        // rows 3 and 9 refuses both rows, each with "aparece 2 vezes".
        if (seen.value(row.key) > 1) {
            row.problem = code(SkipReason::RepeatedKey);
            problem(rep, row.fileRow, QString::number(row.key), SkipReason::RepeatedKey,
                    QStringLiteral("%1 %2 aparece %3 vezes na tabela")
                        .arg(src.def().keyFields.first())
                        .arg(row.key)
                        .arg(seen.value(row.key)));
        } else if (stored_[t].contains(row.key)) {
            // A clash is listed in clashes and not in problems; the ClashChoice option decides
            // later whether it stops the run.
            row.problem = code(SkipReason::Clash);
            rep.clashes << QString::number(row.key);
        }
    }
    for (const CatalogueRow& row : rows) {
        if (row.problem)
            ++rep.skipped[reasonOf(row.problem)];
        else
            ++rep.imported;
    }
}

void Run::readSplits()
{
    TableSource& src = *sources_[Saval];
    TableReport& rep = report_.tables[Saval];
    // Reserves one slot per record, because splits can number in the millions.
    splits_.reserve(size_t(src.file().recordCount()));
    QVariantList values;
    for (int r = 0; r < src.file().recordCount(); ++r) {
        progress_.step();
        src.file().read(r);
        PackedSplit s;
        s.fileRow = r + 1;
        QString why;
        if (!src.convert(values, why)) {
            s.problem = code(SkipReason::InvalidValue);
            splitDetails_.insert(s.fileRow, why);
            // What could be read of the key, to tie the refusal to its evaluation.
            s.ints[0] = values.value(0).toInt();
            s.ints[1] = values.value(1).toInt();
            // Only a NULL evaluation is flagged. The row already carries a problem, so a missing
            // sequence needs no bit.
            if (values.value(0).isNull())
                s.nulls |= 1u;
        } else {
            s.pack(values);
        }
        splits_.push_back(s);
    }
    rep.read = int(splits_.size());
    // Sorting brings every repeat of an evaluation and sequence next to each other, and groups
    // each evaluation's splits for readEvaluations.
    std::sort(splits_.begin(), splits_.end(), splitBefore);
    // A key twice: neither row can be told right.
    for (size_t i = 0; i < splits_.size();) {
        size_t j = i + 1;
        while (j < splits_.size() && splits_[j].evaluation() == splits_[i].evaluation()
               && splits_[j].sequence() == splits_[i].sequence())
            ++j;
        // The count j − i includes rows already refused. For example, (7, 1) in three rows, one of
        // them invalid, refuses the other two with "aparece 3 vezes".
        if (j - i > 1) {
            for (size_t k = i; k < j; ++k) {
                // Rows already refused keep their first reason, and rows with a NULL key part are
                // left to the invalid-value path.
                if (splits_[k].problem || (splits_[k].nulls & 3u))
                    continue;
                splits_[k].problem = code(SkipReason::RepeatedKey);
                splitDetails_.insert(splits_[k].fileRow, QStringLiteral("Avaliacao %1, Sequencia %2 aparece %3 vezes "
                                                                        "na tabela")
                                                             .arg(splits_[k].evaluation())
                                                             .arg(splits_[k].sequence())
                                                             .arg(j - i));
            }
        }
        i = j;
    }
}

StoredTotals Run::totalsOf(const QVariantList& v) const
{
    const TableSource& src = *sources_[Maval];
    // A column missing from the source, or a NULL value, gives nullopt, so the check skips that
    // figure.
    auto number = [&](const char* name) -> std::optional<double> {
        const qsizetype c = src.columns().indexOf(QLatin1String(name));
        if (c < 0 || v[c].isNull())
            return std::nullopt;
        return v[c].toDouble();
    };
    StoredTotals t;
    // Npontos defaults to 1 when it is absent or NULL.
    t.npontos = int(number("Npontos").value_or(1));
    t.qtdcorridas = number("Qtdcorridas");
    t.distanciatotal = number("Distanciatotal");
    t.tempototal = number("Tempototal");
    t.velocidademaxima = number("Velocidademaxima");
    t.velocidademinima = number("Velocidademinima");
    t.velocidademedia = number("Velocidademedia");
    t.kmhmax = number("Kmhmax");
    t.kmhmin = number("kmhmin");
    t.kmhmed = number("kmhmed");
    t.aceleracaomaxima = number("Aceleracaomaxima");
    t.aceleracaominima = number("Aceleracaominima");
    t.aceleracaomedia = number("Aceleracaomedia");
    t.fadiga = number("fadiga");
    return t;
}

void Run::readEvaluations()
{
    TableSource& src = *sources_[Maval];
    TableReport& rep = report_.tables[Maval];
    TableReport& splitRep = report_.tables[Saval];
    evaluations_.reserve(size_t(src.file().recordCount()));
    QVariantList values;
    for (int r = 0; r < src.file().recordCount(); ++r) {
        progress_.step();
        src.file().read(r);
        Evaluation e;
        e.fileRow = r + 1;
        QString why;
        // The key comes from whatever part of the row converted; it lets judgeEvaluations tie this
        // number's splits to a refused row.
        if (!src.convert(values, why)) {
            e.problem = code(SkipReason::InvalidValue);
            e.key = values.value(0).toInt();
            evaluationDetails_.insert(e.fileRow, why);
            evaluations_.push_back(e);
            continue;
        }
        e.key = values[0].toInt();
        evaluations_.push_back(e);

        // The check, on the splits read for this number that were not refused.
        PackedSplit probe;
        // The lowest sequence together with file row 0 sorts before every real split of this
        // evaluation, so lower_bound finds the first one.
        probe.ints[0] = e.key;
        probe.ints[1] = std::numeric_limits<qint32>::min();
        auto it = std::lower_bound(splits_.begin(), splits_.end(), probe, splitBefore);
        QList<StoredSplit> own;
        for (; it != splits_.end() && it->evaluation() == e.key; ++it)
            if (!it->problem && !(it->nulls & 3u))
                own.append(it->stored());
        // The check runs for every convertible maval row, even one refused later as a repeat or a
        // clash, so the figures are reported all the same.
        const CheckResult c = checkEvaluation(totalsOf(values), own);
        ++rep.checked;
        splitRep.checked += c.splitsChecked;
        splitRep.differing += c.splitsDiffering;
        if (!c.differences.isEmpty()) {
            // An evaluation counts as differing only when one of its own maval figures differs.
            // Split differences are counted on saval.
            if (std::any_of(c.differences.begin(), c.differences.end(),
                            [](const FigureDifference& d) { return d.table == QLatin1String("maval"); }))
                ++rep.differing;
            report_.checks.append({e.key, c.differences});
        }
    }
    rep.read = int(evaluations_.size());
}

void Run::judgeEvaluations()
{
    TableReport& rep = report_.tables[Maval];
    TableReport& splitRep = report_.tables[Saval];
    // Only valid rows are counted, so an invalid row plus one valid row with the same number is
    // not a repeat. That case is handled below through verdict.
    QHash<int, int> count;    // evaluation number -> rows of maval
    for (const Evaluation& e : evaluations_)
        if (!e.problem)
            ++count[e.key];
    // Refused rows are included here, so a split whose evaluation row was merely invalid becomes
    // RelatedSkipped rather than Orphan.
    QSet<int> inTables;       // every number maval's rows name, refused or not
    for (const Evaluation& e : evaluations_)
        inTables.insert(e.key);

    // Splits on their own: no evaluation, repeated, refused values.
    QHash<int, QString> refusedSplit; // evaluation -> the first refused split
    for (PackedSplit& s : splits_) {
        // A split with a NULL evaluation is never an orphan, because its refusal already came from
        // its own values.
        if (!s.problem && !(s.nulls & 1u) && !inTables.contains(s.evaluation()))
            s.problem = code(SkipReason::Orphan);
        // Because splits_ is sorted, the refused split named is the one with the lowest sequence
        // of that evaluation.
        if (s.problem && s.problem != code(SkipReason::Orphan) && !(s.nulls & 1u)
            && !refusedSplit.contains(s.evaluation()))
            refusedSplit.insert(s.evaluation(), QStringLiteral("a parcial Sq. %1 foi recusada").arg(s.sequence()));
    }

    QHash<int, quint8> verdict; // evaluation -> why it is not imported (0: imported)
    for (Evaluation& e : evaluations_) {
        // Invalid rows keep their converter text; the branches below set the text for other
        // reasons.
        QString detail = evaluationDetails_.value(e.fileRow);
        if (!e.problem && count.value(e.key) > 1) {
            e.problem = code(SkipReason::RepeatedKey);
            detail = QStringLiteral("Avaliacao %1 aparece %2 vezes na tabela").arg(e.key).arg(count.value(e.key));
        } else if (!e.problem && refusedSplit.contains(e.key)) {
            e.problem = code(SkipReason::RelatedSkipped);
            detail = refusedSplit.value(e.key);
        } else if (!e.problem && stored_[Maval].contains(e.key)) {
            e.problem = code(SkipReason::Clash);
            rep.clashes << QString::number(e.key);
        }
        // Clashes are kept out of problems, as they are for the catalogues; they appear in
        // rep.clashes.
        if (e.problem && reasonOf(e.problem) != SkipReason::Clash)
            problem(rep, e.fileRow, QString::number(e.key), reasonOf(e.problem), detail);
        // The first refusing reason seen for a number sticks, and a 0 (imported) is overwritten by
        // a later refusal.
        if (e.problem) {
            ++rep.skipped[reasonOf(e.problem)];
            // A number refused in one row and not in another stays refused.
            if (!verdict.value(e.key))
                verdict.insert(e.key, e.problem);
        } else {
            ++rep.imported;
            if (!verdict.contains(e.key))
                verdict.insert(e.key, 0);
        }
    }
    // A refused row of a repeated number refuses the number for every row.
    for (Evaluation& e : evaluations_) {
        // For example, evaluation 5 in row 2 (invalid) and row 8 (valid) is not a repeat, since
        // only one row is valid, yet row 8 is refused here.
        if (!e.problem && verdict.value(e.key)) {
            e.problem = code(SkipReason::RelatedSkipped);
            --rep.imported;
            ++rep.skipped[SkipReason::RelatedSkipped];
            problem(rep, e.fileRow, QString::number(e.key), SkipReason::RelatedSkipped,
                    QStringLiteral("outra linha com o mesmo número foi recusada"));
        }
    }

    // Unrefused splits follow their evaluation's verdict: a clash stays a clash, and any other
    // refusal becomes RelatedSkipped.
    for (PackedSplit& s : splits_) {
        if (!s.problem) {
            const quint8 v = verdict.value(s.evaluation());
            if (v)
                s.problem = v == code(SkipReason::Clash) ? v : code(SkipReason::RelatedSkipped);
        }
        // Reads as "7, Sq. 3", or is empty when the evaluation is NULL, because the packed 0 would
        // then be misleading.
        const QString key = (s.nulls & 1u) ? QString() : QStringLiteral("%1, Sq. %2").arg(s.evaluation()).arg(s.sequence());
        if (!s.problem) {
            ++splitRep.imported;
            continue;
        }
        const SkipReason reason = reasonOf(s.problem);
        ++splitRep.skipped[reason];
        if (reason == SkipReason::Clash)
            continue;
        QString detail = splitDetails_.value(s.fileRow);
        if (reason == SkipReason::Orphan)
            detail = QStringLiteral("a avaliação %1 não está na tabela maval").arg(s.evaluation());
        else if (reason == SkipReason::RelatedSkipped)
            detail = QStringLiteral("a avaliação %1 não será importada").arg(s.evaluation());
        problem(splitRep, s.fileRow, key, reason, detail);
    }
    // Problems are gathered in several passes, so each table's list is put back in file-row order.
    for (TableReport& r : report_.tables)
        std::sort(r.problems.begin(), r.problems.end(),
                  [](const RowProblem& a, const RowProblem& b) { return a.row < b.row; });
}

// Only rows to be written are stepped; their count was added to the total in write().
void Run::writeCatalogue(int t)
{
    TableSource& src = *sources_[t];
    StoreRowWriter out(store_, src.def().name, src.columns());
    for (const CatalogueRow& row : catalogues_[t]) {
        if (row.problem)
            continue;
        progress_.step();
        out.insert(row.values);
    }
    out.flush();
}

void Run::write()
{
    // The total grows by one step per maval record, since every evaluation is stepped, refused or
    // not, plus one per row to write in the other tables.
    qint64 rows = sources_[Maval]->file().recordCount();
    for (int t : {Protocolos, Grupos, Avaliados})
        rows += report_.tables[t].imported;
    rows += report_.tables[Saval].imported;
    progress_.grow(rows);
    progress_.tell();

    for (int t : {Protocolos, Grupos, Avaliados})
        writeCatalogue(t);

    {
        TableSource& src = *sources_[Maval];
        StoreRowWriter out(store_, src.def().name, src.columns());
        QVariantList values;
        QString why;
        for (const Evaluation& e : evaluations_) {
            progress_.step();
            if (e.problem)
                continue;
            // Maval values are not kept in memory, so each row is read again by its file row.
            src.file().read(e.fileRow - 1);
            // A row that no longer converts, or that now holds another number, means the file
            // differs from what was judged, and the whole import is refused.
            if (!src.convert(values, why) || values[0].toInt() != e.key)
                throw ParadoxError(QStringLiteral("A tabela \"%1\" mudou durante a importação; nada foi importado.")
                                       .arg(src.file().fileName()));
            out.insert(values);
        }
        out.flush();
    }
    {
        // Splits are written from their packed copies, in sorted order, without another read of
        // the file.
        StoreRowWriter out(store_, sources_[Saval]->def().name, sources_[Saval]->columns());
        QVariantList values;
        for (const PackedSplit& s : splits_) {
            if (s.problem)
                continue;
            progress_.step();
            s.unpack(values);
            out.insert(values);
        }
        out.flush();
    }
}

ImportReport Run::go()
{
    // Left empty on a dry run. Every path that does not commit resets it without committing.
    std::unique_ptr<Transaction> tx;
    try {
        open();
        progress_.tell();
        // The real run reads the store's numbers under its write lock, so
        // no other program adds one between the check and the writing.
        if (!options_.dryRun)
            tx = std::make_unique<Transaction>(store_);
        // Must come after the transaction starts (see above) and before the reads, which compare
        // against stored_.
        const QList<TableDef> defs = schema::all();
        for (int t : {Protocolos, Grupos, Avaliados})
            stored_ << storedKeys(store_, defs[t].name, defs[t].keyFields.first());
        // A number held only in saval still counts as a clash for a new evaluation.
        QSet<int> evaluations = storedKeys(store_, QStringLiteral("maval"), QStringLiteral("Avaliacao"));
        evaluations.unite(storedKeys(store_, QStringLiteral("saval"), QStringLiteral("Avaliacao")));
        stored_ << evaluations;

        catalogues_.resize(3);
        for (int t : {Protocolos, Grupos, Avaliados})
            readCatalogue(t);
        readSplits();
        readEvaluations();
        judgeEvaluations();

        // A dry run leaves the counts as judged, so the report shows what a real import would
        // take.
        if (options_.dryRun) {
            progress_.finish();
            report_.outcome = ImportReport::Outcome::Simulated;
            return report_;
        }
        // With the Stop option, one clash anywhere refuses the whole import, and no table is
        // written.
        if (report_.clashCount() > 0 && options_.clashes == ClashChoice::Stop) {
            tx.reset();
            report_.outcome = ImportReport::Outcome::Stopped;
            report_.error = QStringLiteral("%1 linha(s) têm um número que o banco de dados já tem; nada foi importado.")
                                .arg(report_.clashCount());
            for (TableReport& r : report_.tables)
                r.imported = 0;
            return report_;
        }
        write();
        // Reached only when the run is real, so tx is set here.
        tx->commit();
        tx.reset();
        progress_.finish();
        report_.outcome = ImportReport::Outcome::Imported;
        return report_;
    } catch (const Cancelled&) {
        // Dropping the transaction without commit discards whatever write() had already inserted.
        tx.reset();
        report_.outcome = ImportReport::Outcome::Cancelled;
        report_.error = QStringLiteral("Importação cancelada; nada foi importado.");
    } catch (const DatasetError& e) {
        // A refusal from the store while writing, reported with the store's own text inside the
        // message.
        tx.reset();
        report_.outcome = ImportReport::Outcome::Refused;
        report_.error = QStringLiteral("O banco de dados recusou a gravação (%1); nada foi importado.").arg(e.userText());
    } catch (const Error& e) {
        tx.reset();
        report_.outcome = ImportReport::Outcome::Refused;
        report_.error = e.userText();
    } catch (const std::bad_alloc&) {
        tx.reset();
        report_.outcome = ImportReport::Outcome::Refused;
        report_.error = QStringLiteral("Memória insuficiente para a importação; nada foi importado.");
    }
    // Every failure path ends here, and nothing was committed, so no row counts as imported.
    for (TableReport& r : report_.tables)
        r.imported = 0;
    return report_;
}

} // namespace

// Each call builds its own Run, so calls share no state.
ImportReport importTables(const QString& folder, Store& store, const ImportOptions& options,
                          const ImportProgress& progress)
{
    Run run(folder, store, options, progress);
    return run.go();
}

} // namespace zarnel
