#include "FileVersion.h"
#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>

namespace zarnel {

namespace {

// Assembled at run time, so the search key itself never sits in a binary as
// one piece and cannot be mistaken for a stamp.
QByteArray stampKey()
{
    return QByteArray("@@ZARNEL-") + QByteArray("VERSION@@:");
}

// Parses "a.b.c.d;" at the start of text; each part 0 to 65535, as the four
// halves of a file version.
bool parseStamp(QByteArrayView text, int (&parts)[4])
{
    qsizetype i = 0;
    for (int k = 0; k < 4; ++k) {
        int value = 0;
        int digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || value > 0xFFFF)
            return false;
        parts[k] = value;
        const char sep = k < 3 ? '.' : ';';
        if (i >= text.size() || text[i] != sep)
            return false;
        ++i;
    }
    return true;
}

} // namespace

void tqlvfileversion::Clear()
{
    VersionText.clear();
    Major = Minor = Release = Build = 0;
}

bool tqlvfileversion::ReadVersion(const QString& fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;

    // Executables can be large: map them rather than copy when possible.
    QByteArray copy;
    QByteArrayView bytes;
    if (uchar* mapped = file.map(0, file.size())) {
        bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
    } else {
        copy = file.readAll();
        bytes = copy;
    }

    const QByteArray key = stampKey();
    int parts[4] = {0, 0, 0, 0};
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        if (parseStamp(bytes.sliced(at + key.size()), parts)) {
            Major = parts[0];
            Minor = parts[1];
            Release = parts[2];
            Build = parts[3];
            VersionText = QStringLiteral(" [Versão: %1.%2.%3.%4]")
                              .arg(Major).arg(Minor).arg(Release).arg(Build);
            return true;
        }
    }
    return false;
}

QString versionTitle(const QString& title)
{
    tqlvfileversion version;
    version.ReadVersion(QCoreApplication::applicationFilePath());
    return title + QLatin1Char(' ') + version.VersionText;
}

} // namespace zarnel
