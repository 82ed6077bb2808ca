// Word search: record text, first and next hits, the shared last word, and
// words that would be patterns elsewhere.
#include "CatalogueFixture.h"
#include "catalogues/RecordSearch.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Name on the avaliados row the cursor is on; the tests use it to see where a search left the
// cursor.
QString currentName(CatalogueFixture& fx) { return fx.db->avaliados().fieldByName("Nome").asString(); }
} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void recordTextIsEveryFieldsPlainText()
    {
        CatalogueFixture fx;
        fx.addGroup("SUB-17", "2024");
        QCOMPARE(recordText(fx.db->grupos()), QString("/[1]\\/[SUB-17]\\/[2024]\\"));
        fx.addAthleteEvaluation(5, 0, QDate(2024, 3, 9), 72.5, 0);
        const QString text = recordText(fx.db->maval());
        QVERIFY(text.startsWith("/[5]\\/[]\\/[]\\/[0]\\/[]\\/[72,5]\\/[09/03/2024]\\"));
        QVERIFY(text.contains("/[PEDRO]\\"));
    }

    // Rows are in insertion order. The upper-cased word ANA hits ANA MARIA first, skips Ana mista
    // because the comparison is case-sensitive, then hits MARIANA, and a third try runs off the
    // end.
    void wordFoundInTwoRows()
    {
        CatalogueFixture fx;
        for (const char* n : {"BRUNO", "ANA MARIA", "Ana mista", "CARLOS", "MARIANA", "ZECA"})
            fx.addAthlete(n);
        Table& t = fx.db->avaliados();
        fx.dialogs.answerText("ana");
        QVERIFY(FindWord(nullptr, t, fx.search));
        QCOMPARE(fx.dialogs.calls().size(), 1);
        const DialogCall& c = fx.dialogs.calls().first();
        QCOMPARE(c.kind, DialogCall::Input);
        QCOMPARE(c.caption, QString("Palavra a localizar:"));
        QCOMPARE(c.text, QString("Pesquisar"));
        QCOMPARE(c.defaultText, QString());
        // The answer is kept upper-cased as the shared last word.
        QCOMPARE(fx.search.lastWord, QString("ANA"));
        QCOMPARE(currentName(fx), QString("ANA MARIA"));
        QVERIFY(FindNext(t, fx.search));
        QCOMPARE(currentName(fx), QString("MARIANA")); // "Ana mista" is mixed case
        QVERIFY(!FindNext(t, fx.search));
        QVERIFY(t.eof());
        QCOMPARE(currentName(fx), QString("ZECA"));
        QVERIFY(!FindNext(t, fx.search)); // stays past the end until FindWord
        // The next FindWord offers the last word and starts again from the first row.
        fx.dialogs.answerCancel();
        // Even when cancelled, the input box leaves FindWord searching with the offered word, from
        // the first row.
        QVERIFY(FindWord(nullptr, t, fx.search));
        QCOMPARE(fx.dialogs.calls().last().defaultText, QString("ANA"));
        QCOMPARE(currentName(fx), QString("ANA MARIA"));
    }

    // An empty answer finds nothing and leaves the table past its end, still showing the last row,
    // C.
    void emptyWordNeverMatches()
    {
        CatalogueFixture fx;
        for (const char* n : {"A", "B", "C"})
            fx.addAthlete(n);
        Table& t = fx.db->avaliados();
        fx.dialogs.answerText("");
        QVERIFY(!FindWord(nullptr, t, fx.search));
        QVERIFY(t.eof());
        QCOMPARE(currentName(fx), QString("C"));
    }

    // With no rows, both calls report failure.
    void emptyTableFindsNothing()
    {
        CatalogueFixture fx;
        fx.dialogs.answerText("x");
        QVERIFY(!FindWord(nullptr, fx.db->avaliados(), fx.search));
        QVERIFY(!FindNext(fx.db->avaliados(), fx.search));
    }

    // Each word must match only as a literal substring, with no special meaning for wildcard,
    // regex or SQL characters. So S%A and A.* find nothing, even though as patterns they would
    // match rows.
    void wordsAreMatchedAsPlainText_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("found"); // "" when none
        QTest::newRow("apostrophe") << "O'N" << "O'NEIL";
        QTest::newRow("double quotes") << "\"ZICO\"" << "\"ZICO\"";
        QTest::newRow("percent") << "0%" << "100% SILVA";
        QTest::newRow("lone percent") << "%" << "100% SILVA";
        // XAY is added before X_Y, so a single-character wildcard would stop on XAY first.
        QTest::newRow("underscore") << "X_Y" << "X_Y";
        QTest::newRow("slash") << "É/P" << "JOSÉ/PAULO";
        QTest::newRow("backslash") << "A\\B" << "A\\B";
        QTest::newRow("sql") << "'; DROP TABLE AVALIADOS; --" << "";
        QTest::newRow("pattern") << "A.*" << "";
        QTest::newRow("percent pattern") << "S%A" << "";
    }
    void wordsAreMatchedAsPlainText()
    {
        QFETCH(QString, word);
        QFETCH(QString, found);
        CatalogueFixture fx;
        for (const char* n : {"PLAIN", "O'NEIL", "\"ZICO\"", "100% SILVA", "XAY", "X_Y", "JOSÉ/PAULO", "A\\B"})
            fx.addAthlete(QString::fromUtf8(n));
        Table& t = fx.db->avaliados();
        fx.dialogs.answerText(word);
        QCOMPARE(FindWord(nullptr, t, fx.search), !found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(currentName(fx), found);
        else
            QVERIFY(t.eof());
        // Eight rows remain whatever the word, so none of the words changes the table.
        QCOMPARE(t.recordCount(), 8);
    }
};

QObject* makeSearchTest() { return new SearchTest; }
#include "tst_search.moc"
