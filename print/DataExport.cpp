#include "DataExport.h"
#include "ExportError.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "data/Table.h"
#include <QDir>
#include <QIODevice>
#include <QSaveFile>
#include <cerrno>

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

ExportFile::ExportFile(const QString& path) : path_(path), file_(std::make_unique<QSaveFile>(path))
{
    file_->setDirectWriteFallback(false);
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly)) {
        const int err = errno;
        file_.reset();
        throw ExportError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path_), fileErrorReason(err, path_)));
    }
}

ExportFile::~ExportFile()
{
    if (file_)
        file_->cancelWriting();
}

QIODevice& ExportFile::device() { return *file_; }

void ExportFile::failWriting(int err)
{
    // The temporary file goes with it; an earlier export of that name stays.
    file_->cancelWriting();
    file_.reset();
    throw ExportError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2 O arquivo não foi gerado.")
                          .arg(QDir::toNativeSeparators(path_), fileErrorReason(err, path_)));
}

void ExportFile::write(const QByteArray& bytes)
{
    errno = 0;
    if (!file_ || file_->write(bytes) != bytes.size())
        failWriting(errno);
}

void ExportFile::commit()
{
    errno = 0;
    if (!file_ || !file_->commit())
        failWriting(errno);
    file_.reset();
}

static void writeLine(ExportFile& out, const QStringList& fields) { out.write(exportLine(fields)); }

void writeEvaluationExport(ExportFile& out, Table& maval, Table& saval, const QList<int>& rows)
{
    const QStringList evHeading = exportHeading(maval);
    const QStringList splitHeading = exportHeading(saval);
    for (int row : rows) {
        maval.moveTo(row);
        writeLine(out, evHeading);
        writeLine(out, exportValues(maval));
        writeLine(out, splitHeading);
        for (int s = 0; s < saval.recordCount(); ++s) {
            QStringList values;
            for (int f = 0; f < saval.fieldCount(); ++f)
                values << saval.displayTextAt(s, f);
            writeLine(out, values);
        }
    }
}

} // namespace zarnel
