// Texts typed (or pasted) into bound edits: 10 KB, NUL characters and
// UTF-16 that is not valid (a lone surrogate). What is stored is what the
// edit shows after it wrote the field: the text without its NULs (which a
// server cannot hold), cut to the field's size; it reads back the same from
// the store, and nothing throws.
#include "TestStore.h"
#include "data/DBEdit.h"
#include "data/Table.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

QString oddText(int size)
{
    QString t;
    t.reserve(size);
    const QChar pieces[] = {QChar(0x00C1), QChar(u'B'), QChar(0), QChar(0xD800), QChar(u' '), QChar(0x00E7)};
    for (int i = 0; t.size() < size; ++i)
        t += pieces[i % 6];
    return t;
}

// What the store keeps of a text: a lone surrogate cannot be written as
// UTF-8 and comes back as the replacement character; a NUL is dropped.
QString asStored(QString t)
{
    t.remove(QChar(0));
    for (QChar& c : t)
        if (c.isSurrogate())
            c = QChar(QChar::ReplacementCharacter);
    return t;
}

} // namespace

class TypedTextTests : public QObject {
    Q_OBJECT

private slots:
    void oddTextInABoundEdit_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("memo");
        QTest::addColumn<int>("size"); // the field's size, 0 for a memo of any length
        QTest::newRow("athlete's name, text(50), line edit") << "avaliados" << "Nome" << false << 50;
        QTest::newRow("evaluation's remarks, text(255), memo") << "maval" << "Observacoes" << true << 255;
        QTest::newRow("protocol's complement, memo of any length") << "protocolos" << "Complemento" << true << 0;
    }

    void oddTextInABoundEdit()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, memo);
        QFETCH(int, size);
        TestStore ts;
        ts.addAthlete(1, QStringLiteral("ANA"), QDate(2000, 1, 1));
        ts.addProtocol(3, QStringLiteral("40 M"));
        ts.addEvaluation(7, 2, 150, {{10, 2000}});
        Table& t = table == QLatin1String("avaliados") ? ts.db->avaliados()
                 : table == QLatin1String("maval")     ? ts.db->maval()
                                                       : ts.db->protocolos();
        t.refresh();
        t.first();
        const QString typed = oddText(10 * 1024);
        QString shown;
        if (memo) {
            DBMemo m(t, field);
            m.setPlainText(typed);
            m.document()->setModified(true);
            QVERIFY(m.commit());
            shown = m.toPlainText();
        } else {
            DBEdit e(t, field);
            e.setText(typed);
            e.setModified(true);
            QVERIFY(e.commit());
            shown = e.text();
        }
        t.post();
        // A line edit takes no more than the field's size; the field then
        // drops the NULs and keeps at most its size.
        QString expected = asStored(memo ? typed : typed.left(size));
        if (size > 0)
            expected.truncate(size);
        QVERIFY(!shown.contains(QChar(0)));
        QCOMPARE(asStored(shown), expected);
        t.refresh();
        t.first();
        QCOMPARE(t.fieldByName(field).asString(), expected);
    }
};

QObject* makeTypedTextTests() { return new TypedTextTests; }

#include "tst_typed_text.moc"
