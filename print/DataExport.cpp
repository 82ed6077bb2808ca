#include "DataExport.h"
#include "ExportError.h"
#include "WholeFile.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "data/KeyBlockReader.h"
#include "data/Table.h"
#include <QDir>
#include <QIODevice>
#include <algorithm>

namespace zarnel {

QString CleanExportText(const QString& text)
{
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
    QString line;
    const int total = int(rows.size());
    int done = 0;
    if (progress && !progress(0, total))
        return false;
    while (done < total) {
        const int count = std::min(kRowsPerBlock, total - done);
        std::vector<qint64> keys;
        keys.reserve(size_t(count));
        for (int i = done; i < done + count; ++i)
            keys.push_back(maval.keyAt(rows[i])[0]);
        const auto evRows = evaluations.read(keys);
        const auto splitRows = splits.read(keys);
        QByteArray block;
        for (size_t i = 0; i < keys.size(); ++i) {
            block += evHeading;
            appendRowLine(block, maval, evRows[i].empty() ? removedEvaluation(maval, keys[i]) : evRows[i].front(), line);
            block += splitHeading;
            for (const Record& s : splitRows[i])
                appendRowLine(block, saval, s, line);
        }
        out.write(block);
        done += count;
        if (progress && !progress(done, total))
            return false;
    }
    // The last evaluation written is the current one, as after a walk.
    maval.moveTo(rows.last());
    return true;
}

} // namespace zarnel
