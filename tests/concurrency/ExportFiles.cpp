/*
 * Reads back the files print exports, which are cp1252 text with CRLF line ends and tab-separated
 * fields, so their contents can be checked. Both readers report a bad file by setting problem and
 * return whatever they read up to that point. In readExport, an accented "Avaliação" heading row
 * is followed by one row of values whose observation sits under the heading's last "Observação"
 * column. An unaccented "Avaliacao" heading opens a block of split rows, and that block runs until
 * the next evaluation heading.
 */
#include "ExportFiles.h"
#include "common/Cp1252.h"
#include <QFile>
#include <QStringList>

namespace zarnel::test {

std::map<int, Exported> readExport(const QString& path, QString& problem)
{
    std::map<int, Exported> result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("no export at ") + path;
        return result;
    }
    const QStringList lines = fromCp1252(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    int observationColumn = -1;
    bool splitLines = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u'\t');
        if (v[0] == QStringLiteral("Avaliação")) {
            // An evaluation's heading, then its values; its split heading and splits follow.
            observationColumn = int(v.lastIndexOf(QStringLiteral("Observação")));
            // The values row is expected right after the heading, so a heading on the last line or
            // a heading without an observation column ends the read.
            if (++i >= lines.size() || observationColumn < 0) {
                problem = QStringLiteral("an evaluation heading without values");
                return result;
            }
            const QStringList values = lines[i].split(u'\t');
            // value() gives an empty observation when the values row is shorter than the heading,
            // and a first field that is not a number is filed under evaluation 0.
            result[values[0].toInt()].observation = values.value(observationColumn);
            splitLines = false;
        } else if (v[0] == QStringLiteral("Avaliacao")) {
            splitLines = true;
        } else if (splitLines && v.size() > 1 && v[1].toInt() > 0) {
            ++result[v[0].toInt()].splits;
        }
    }
    return result;
}

std::vector<int> readList(const QString& path, QString& problem)
{
    std::vector<int> numbers;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("no list at ") + path;
        return numbers;
    }
    const QStringList lines = fromCp1252(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A wrong heading is reported, but the remaining lines are still read. Any line that is not a
    // number becomes 0.
    if (lines.value(0) != QStringLiteral("Avaliação"))
        problem = QStringLiteral("the list's heading is \"%1\"").arg(lines.value(0));
    for (qsizetype i = 1; i < lines.size(); ++i)
        numbers.push_back(lines[i].trimmed().toInt());
    return numbers;
}

} // namespace zarnel::test
