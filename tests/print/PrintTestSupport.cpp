/*
 * Helpers for the print tests: a patterned stub file, splitting a package file back into its
 * parts, counting page breaks, and storing evaluations with their splits straight through SQL. A
 * package is read as the stub bytes, then the CP1252 text, then a 14-byte trailer whose offset
 * field says where the text starts. Every failure is reported through QTest into the test that is
 * running, and the helpers then return early with what they have.
 */
#include "PrintTestSupport.h"
#include "common/Cp1252.h"
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace zarnel::test {

void writeStub(const QString& path, qint64 size)
{
    QFile f(path);
    // QVERIFY and QCOMPARE return from this void function on failure, so nothing is written after
    // a failed open.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray b(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    QCOMPARE(f.write(b), size);
}

PackageParts readPackage(const QString& path)
{
    PackageParts p;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QTest::qFail("package cannot be opened", __FILE__, __LINE__);
        return p;
    }
    const QByteArray all = f.readAll();
    if (all.size() < 14) {
        QTest::qFail("package shorter than its trailer", __FILE__, __LINE__);
        return p;
    }
    p.trailer = all.right(14);
    // As read here, the trailer's byte 0 is 1, bytes 1 to 8 are the little-endian 64-bit offset
    // where the text starts, and bytes 9 to 13 are "KW1.0".
    const qint64 offset = qFromLittleEndian<qint64>(p.trailer.constData() + 1);
    // Bounding the offset by the size minus the trailer keeps left() and mid() inside the file,
    // ahead of the trailer.
    if (p.trailer[0] != 1 || p.trailer.mid(9) != "KW1.0" || offset < 0 || offset > all.size() - 14) {
        QTest::qFail("bad trailer", __FILE__, __LINE__);
        return p;
    }
    p.stub = all.left(offset);
    // The text runs from the offset up to the trailer; for example, a 1000-byte file with offset
    // 600 gives 386 bytes of text.
    p.text = all.mid(offset, all.size() - 14 - offset);
    p.lines = fromCp1252(p.text).split(QStringLiteral("\r\n"));
    // Text that ends with CR LF splits into a final empty part, which is dropped so that lines
    // holds only real lines.
    if (!p.lines.isEmpty() && p.lines.last().isEmpty())
        p.lines.removeLast();
    return p;
}

int pageBreaks(const QStringList& lines)
{
    int n = 0;
    for (const QString& l : lines)
        if (l == QStringLiteral("\f"))
            ++n;
    return n;
}

} // namespace zarnel::test

#include "data/Store.h"
#include <QSqlError>
#include <QSqlQuery>

namespace zarnel::test {

void addEvaluation(Store& store, int avaliacao, const QVariantMap& fields, const QList<QVariantList>& splits)
{
    // Avaliacao always comes first, and the map's keys follow in the map's key order, each used as
    // a column name as it stands.
    QStringList names{QStringLiteral("Avaliacao")};
    QVariantList values{avaliacao};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        names << it.key();
        values << it.value();
    }
    QSqlQuery q(store.db());
    // One placeholder is written per name, so three names give "?,?,?"; the values are bound in
    // the same order as the names.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO maval (%1) VALUES (%2)")
                          .arg(names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')))));
    for (const QVariant& v : values)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    static const QStringList splitFields{"Sequencia", "Metros", "Milisegundos", "Ms", "Kmh", "Aceleracao",
                                         "Metrosacm", "Milisegundosacm", "Msacm", "Kmhacm", "Aceleracaoacm"};
    for (const QVariantList& s : splits) {
        QSqlQuery i(store.db());
        // A split shorter than the list fills only its first columns; for example, {0, 0, 180}
        // sets Sequencia, Metros and Milisegundos.
        const QStringList cols = splitFields.mid(0, s.size());
        QVERIFY(i.prepare(QStringLiteral("INSERT INTO saval (Avaliacao,%1) VALUES (?%2)")
                              .arg(cols.join(QLatin1Char(',')), QStringLiteral(",?").repeated(cols.size()))));
        i.addBindValue(avaliacao);
        for (const QVariant& v : s)
            i.addBindValue(v);
        QVERIFY2(i.exec(), qPrintable(i.lastError().text()));
    }
}

} // namespace zarnel::test
