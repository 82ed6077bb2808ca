#include "DataExport.h"
#include "ExportError.h"
#include "WholeFile.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "data/Table.h"
#include <QDir>
#include <QIODevice>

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
