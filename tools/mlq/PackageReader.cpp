/*
 * Reads a report package in two steps. packageText finds the text through a fixed 14-byte trailer
 * at the end of the file: a 1 byte, an 8-byte little-endian text offset, then a 5-byte marker. The
 * text runs from that offset up to the trailer. parseReport splits the text into the geometry
 * header, pages of header and body lines, and graph blocks of drawing commands. A damaged file or
 * header raises ReportError with a message for the user, while stray lines inside a graph block
 * are silently dropped.
 */
#include "PackageReader.h"
#include "common/Cp1252.h"
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace mlq {

namespace {
constexpr qint64 kTrailer = 14;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Accepts exactly three ASCII digits within lo..hi, so "066" gives 66 while "66" or " 66" gives
// -1.
int geometry(const QByteArray& line, int lo, int hi)
{
    if (line.size() != 3)
        return -1;
    for (char c : line)
        if (c < '0' || c > '9')
            return -1;
    const int v = line.toInt();
    return v >= lo && v <= hi ? v : -1;
}

// A signed decimal integer without blanks.
bool strictInt(const QString& s, int& out)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s[i].isDigit() && s[i].unicode() < 128) && !(i == 0 && s[i] == QLatin1Char('-') && s.size() > 1))
            return false;
    bool ok = false;
    out = s.toInt(&ok);
    return ok;
}

QString withoutControls(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        out += c.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : c;
    return out;
}
} // namespace

QByteArray packageText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível ler o relatório \"%1\": %2").arg(shown(path), f.errorString()));
    const qint64 size = f.size();
    const QString notPackage = QStringLiteral("O arquivo \"%1\" não é um relatório completo (falta o final do arquivo).").arg(shown(path));
    // A file shorter than the trailer cannot hold one.
    if (size < kTrailer || !f.seek(size - kTrailer))
        throw ReportError(notPackage);
    const QByteArray t = f.read(kTrailer);
    if (t.size() != kTrailer || t.at(0) != 1 || t.mid(9) != "KW1.0")
        throw ReportError(notPackage);
    const qint64 offset = qFromLittleEndian<qint64>(t.constData() + 1);
    // An offset equal to size - kTrailer is allowed and gives an empty text.
    if (offset < 0 || offset > size - kTrailer)
        throw ReportError(QStringLiteral("O relatório \"%1\" está danificado: o início do texto está fora do arquivo.").arg(shown(path)));
    if (!f.seek(offset))
        throw ReportError(QStringLiteral("Não foi possível ler o relatório \"%1\": %2").arg(shown(path), f.errorString()));
    QByteArray text = f.read(size - kTrailer - offset);
    // A short read is reported as an error rather than returning part of the text.
    if (text.size() != size - kTrailer - offset)
        throw ReportError(QStringLiteral("Não foi possível ler o relatório \"%1\": %2").arg(shown(path), f.errorString()));
    return text;
}

bool parseCommand(const QString& line, GraphCommand& out)
{
    if (line.isEmpty())
        return false;
    const QChar k = line.at(0);
    if (k == QLatin1Char('p'))
        out.kind = GraphCommand::Frame;
    else if (k == QLatin1Char('l'))
        out.kind = GraphCommand::Curve;
    else if (k == QLatin1Char('t'))
        out.kind = GraphCommand::Text;
    else
        return false;
    // Four numbers; a text command's text is everything after the fourth comma.
    int pos = 1;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        const int comma = line.indexOf(QLatin1Char(','), pos);
        // Only a Text command's fourth number ends at a comma; for the others it runs to the end
        // of the line, so "l1,2,3,4" parses while "l1,2,3,4," fails.
        const bool last = i == 3 && out.kind != GraphCommand::Text;
        const QString part = last ? line.mid(pos) : (comma < 0 ? QString() : line.mid(pos, comma - pos));
        if (!strictInt(part, n[i]) || (!last && comma < 0))
            return false;
        pos = last ? int(line.size()) : comma + 1;
    }
    out.x1 = n[0];
    out.y1 = n[1];
    out.x2 = n[2];
    out.y2 = n[3];
    // For example, "t10,20,30,40, 12" gives x 10, y 20, a box of 30 by 40 and the text " 12".
    out.text = out.kind == GraphCommand::Text ? line.mid(pos) : QString();
    return true;
}

Report parseReport(const QByteArray& text)
{
    QList<QByteArray> raw = text.split('\n');
    // Both CR LF and bare LF lines are accepted; the empty piece after a final line end is
    // removed, but other empty lines stay as blank lines.
    for (QByteArray& l : raw)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    Report r;
    // The first two lines are the geometry header; if either is missing or invalid, parsing
    // throws.
    r.linesPerPage = raw.size() > 0 ? geometry(raw[0], 1, 999) : -1;
    r.lineWidth = raw.size() > 1 ? geometry(raw[1], 1, 999) : -1;
    if (r.linesPerPage < 1 || r.lineWidth < 1)
        throw ReportError(QStringLiteral("O relatório está danificado: o cabeçalho de página (linhas e colunas) é inválido."));
    bool inGraph = false;
    for (qsizetype i = 2; i < raw.size(); ++i) {
        const QString line = zarnel::fromCp1252(raw[i]);
        const QChar kind = line.isEmpty() ? QChar() : line.at(0);
        // A form feed starts a new page and ends any graph block; the rest of that line is
        // dropped.
        if (kind == QChar(0x0C)) {
            r.pages.append(Page());
            inGraph = false;
            continue;
        }
        // Lines before the first form feed go to a first page made here.
        if (r.pages.isEmpty())
            r.pages.append(Page());
        Page& page = r.pages.last();
        if (kind == QChar(0x1A)) {
            // Each 0x1A line opens or closes a graph block; lines inside it that are not commands
            // are skipped.
            inGraph = !inGraph;
            continue;
        }
        if (inGraph) {
            GraphCommand c;
            if (parseCommand(line, c))
                page.graph << c;
            continue;
        }
        // 0x02 marks a header line and 0x03 a body line; the marker itself is dropped.
        if (kind == QChar(0x02))
            page.lines << TextLine{true, withoutControls(line.mid(1))};
        else if (kind == QChar(0x03))
            page.lines << TextLine{false, withoutControls(line.mid(1))};
        else // a line without its kind (a value that held a line break): body text
            page.lines << TextLine{false, withoutControls(line)};
    }
    return r;
}

} // namespace mlq
