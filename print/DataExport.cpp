#include "DataExport.h"
#include "ExportError.h"
#include "common/Cp1252.h"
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

static void writeLine(QIODevice& out, const QString& fileName, const QStringList& fields)
{
    const QByteArray bytes = exportLine(fields);
    if (out.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), out.errorString()));
}

void writeEvaluationExport(QIODevice& out, const QString& fileName, Table& maval, Table& saval, const QList<int>& rows)
{
    const QStringList evHeading = exportHeading(maval);
    const QStringList splitHeading = exportHeading(saval);
    for (int row : rows) {
        maval.moveTo(row);
        writeLine(out, fileName, evHeading);
        writeLine(out, fileName, exportValues(maval));
        writeLine(out, fileName, splitHeading);
        for (int s = 0; s < saval.recordCount(); ++s) {
            QStringList values;
            for (int f = 0; f < saval.fieldCount(); ++f)
                values << saval.displayTextAt(s, f);
            writeLine(out, fileName, values);
        }
    }
}

} // namespace zarnel
