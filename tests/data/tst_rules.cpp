// Table rules: numbering, ages, sex check, total-time text, protocol range,
// reaction hook.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/TableRules.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class RulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the key values already stored and the number the next append should get: one
    // more than the highest, or 1 on an empty table. With 1, 2 and 7 stored the next is 8, not 3,
    // so a gap below the top is never filled.
    void nextNumber_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QList<int>{} << 1;
        QTest::newRow("after 1 2 7") << QList<int>{1, 2, 7} << 8;
    }
    void nextNumber()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        DataFixture fx;
        // The same numbering rule is checked on both tables whose first field is AutoInc in the
        // schema, with field 0 as the key in each.
        for (Table* t : {&fx.db->grupos(), &fx.db->avaliados()}) {
            for (int n : existing) {
                t->append();
                t->field(0).setValue(n);
                // Each row also needs its name-like text field: Temporada for grupos, Nome for
                // avaliados. Athletes also get Sexo "F" because the sex check rejects anything but
                // "M" or "F", empty included.
                t->fieldByName(t == &fx.db->grupos() ? "Temporada" : "Nome").setValue("X");
                if (t == &fx.db->avaliados())
                    t->fieldByName("Sexo").setValue("F");
                t->post();
            }
            t->first(); // numbering looks at the whole table, wherever it stands
            t->append();
            // The number is already in field 0 right after append, before any post.
            QCOMPARE(t->field(0).asInteger(), expected);
            // Cancel discards the probe row, so nothing but the seeded rows is ever stored.
            t->cancel();
        }
    }

    // Text is minutes and seconds only, "MM:SS.mmm". Whole hours fall away: 3600000 ms gives
    // "00:00.000", and 3723004 ms gives "02:03.004". A null QVariant reads as zero.
    void totalTimeText_data()
    {
        QTest::addColumn<QVariant>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("59999") << QVariant(59999) << "00:59.999";
        QTest::newRow("60000") << QVariant(60000) << "01:00.000";
        QTest::newRow("83456") << QVariant(83456) << "01:23.456";
        QTest::newRow("hour dropped") << QVariant(3600000) << "00:00.000";
        QTest::newRow("1h 2min 3.004s") << QVariant(3600000 + 123004) << "02:03.004";
        QTest::newRow("empty") << QVariant() << "00:00.000";
    }
    void totalTimeText()
    {
        QFETCH(QVariant, ms);
        QFETCH(QString, text);
        // The free function is checked first, then the Tempototal field of a stored maval row,
        // whose displayText must show the same text.
        QCOMPARE(rules::totalTimeText(ms), text);
        DataFixture fx;
        Table& m = fx.db->maval();
        m.append();
        m.fieldByName("Avaliacao").setValue(1);
        m.fieldByName("Tempototal").setValue(ms);
        m.post();
        QCOMPARE(m.fieldByName("Tempototal").displayText(), text);
    }

    // Each part padded as "%2.2d" pads it, a minus sign before its digits.
    void totalTimeTextOfAnyNumber()
    {
        // The expected strings follow truncating division. For -61234, minutes -61234/60000 give
        // -1, seconds -61 % 60 give -1 and ms give -234. For 2^40 ms (1099511627776), ms % 1000 =
        // 776, 1099511627 s % 60 = 47 and 18325193 min % 60 = 53.
        const std::pair<qlonglong, const char*> cases[] = {
            {-61234, "-01:-01.-234"}, {-5, "00:00.-005"}, {3599999, "59:59.999"},
            {qlonglong(1) << 40, "53:47.776"}, {-(qlonglong(1) << 40), "-53:-47.-776"},
        };
        for (const auto& [ms, text] : cases)
            QCOMPARE(rules::totalTimeText(QVariant(ms)), QString::fromLatin1(text));
    }

    void storedAgeUsesAthleteRow()
    {
        DataFixture fx;
        fx.addAthlete(1, "LEAP", QDate(2000, 2, 29));
        // Puts the athlete table on athlete 1, the same number the maval row gets in AvaliadoN.
        QVERIFY(fx.db->avaliados().findKey(1));
        Table& m = fx.db->maval();
        m.append();
        m.fieldByName("Avaliacao").setValue(1);
        m.fieldByName("AvaliadoN").setValue(1);
        m.fieldByName("Data").setValue(QDate(2010, 2, 28));
        m.post();
        // The stored age comes from the birth date in that athlete row, 2000-02-29, set against
        // the evaluation Data.
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 10); // 3652 / 365.25 = 9.9986
        // without a date the computation fails: age 0, post goes through
        m.edit();
        m.fieldByName("Data").clear();
        m.post();
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 0);
    }

    // Here the athlete table stands on athlete 1 while the maval row names athlete 99. Until the
    // row carries its own AvaliadoNascimento the age is 0. Once that is 2000-01-01, 3653 days /
    // 365.25 = 10.001 gives 10.
    void storedAgeIgnoresAnotherAthletesRow()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(1990, 1, 1));
        QVERIFY(fx.db->avaliados().findKey(1));
        Table& m = fx.db->maval();
        m.append();
        m.fieldByName("Avaliacao").setValue(2);
        m.fieldByName("AvaliadoN").setValue(99); // not in the catalogue
        m.fieldByName("Data").setValue(QDate(2010, 1, 1));
        m.post();
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 0);
        m.edit();
        m.fieldByName("AvaliadoNascimento").setValue(QDate(2000, 1, 1));
        m.post();
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 10);
    }

    void ageRoundsToNearest()
    {
        // 913 days / 365.25 = 2.4997; 1461 / 365.25 = 4
        QCOMPARE(rules::ageYears(QDate(2000, 1, 1), QDate(2002, 7, 2)), 2);
        QCOMPARE(rules::ageYears(QDate(2000, 1, 1), QDate(2004, 1, 1)), 4);
        // An invalid birth date gives 0 rather than an error.
        QCOMPARE(rules::ageYears(QDate(), QDate(2004, 1, 1)), 0);
    }

    void calculatedAgeOfAthlete()
    {
        DataFixture fx;
        // The lambda stands in for today's date, so the calculated Idade is reproducible. From
        // 2000-06-01 to 2020-06-01 is 7305 days, and 7305 / 365.25 = 20 exactly.
        rules::attachAthleteRules(fx.db->avaliados(), [] { return QDate(2020, 6, 1); });
        fx.addAthlete(1, "ANA", QDate(2000, 6, 1));
        fx.db->avaliados().refresh();
        QCOMPARE(fx.db->avaliados().fieldByName("Idade").asInteger(), 20);
    }

    // Only the two uppercase letters pass, so the check is case sensitive and an empty value fails
    // too.
    void sexCheck_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("M") << "M" << true;
        QTest::newRow("F") << "F" << true;
        QTest::newRow("lower m") << "m" << false;
        QTest::newRow("X") << "X" << false;
        QTest::newRow("empty") << "" << false;
    }
    void sexCheck()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1), "F");
        Table& t = fx.db->avaliados();
        t.edit();
        // A rejected value throws from setAsString itself, before any post. The field then still
        // holds the earlier "F".
        try {
            t.fieldByName("Sexo").setAsString(value);
            // If a value that should fail is accepted, this check fails the row.
            QVERIFY(accepted);
            QCOMPARE(t.fieldByName("Sexo").asString(), value);
        } catch (const DatasetError& e) {
            QVERIFY(!accepted);
            QCOMPARE(e.text(), QString("Sexo somente \"M\"asculino ou \"F\"eminino"));
            QCOMPARE(t.fieldByName("Sexo").asString(), QString("F"));
        }
    }

    // Protocol numbers from 0 to 128 inclusive are accepted. The rows test both ends and one step
    // past each.
    void protocolRange_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("128") << 128 << true;
        QTest::newRow("129") << 129 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void protocolRange()
    {
        QFETCH(int, number);
        QFETCH(bool, accepted);
        DataFixture fx;
        Table& p = fx.db->protocolos();
        p.append();
        // The try covers both setValue and post, so the test does not depend on which of the two
        // throws.
        try {
            p.fieldByName("Protocolo").setValue(number);
            p.post();
            QVERIFY(accepted);
        } catch (const DatasetError& e) {
            QVERIFY(!accepted);
            QCOMPARE(e.text(), QString("Valor inválido para o campo protocolo"));
            // Without this cancel the rejected row would stay in append state. The count check
            // below expects the table to be empty.
            p.cancel();
        }
        // An accepted number is stored as exactly one row.
        QCOMPARE(p.recordCount(), accepted ? 1 : 0);
    }

    void reactionHookOnlyOnReactionRow()
    {
        DataFixture fx;
        fx.addEvaluation(1, 1, 187, {{10, 2000}});
        QList<int> seen;
        Table& s = fx.db->saval();
        // The hook gets an int in milliseconds. It fires with 187, the value given to
        // addEvaluation, when the cursor arrives on the first row; going to last adds nothing.
        rules::setReactionHook(s, [&](int ms) { seen << ms; });
        s.last();
        s.first();
        QCOMPARE(seen, QList<int>{187});
        // An empty function object removes the hook. The next/first moves after it must leave the
        // list at its single entry.
        rules::setReactionHook(s, {}); // spreadsheet closed: nothing happens
        s.next();
        s.first();
        QCOMPARE(seen, QList<int>{187});
    }
};

// Returns a new heap object that the caller owns. The moc include that follows is needed because a
// Q_OBJECT class is declared inside this .cpp.
QObject* makeRulesTest() { return new RulesTest; }
#include "tst_rules.moc"
