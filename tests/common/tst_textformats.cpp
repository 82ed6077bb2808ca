/*
 * Pins the suite's text formats to Brazilian style, with decimal comma, dot grouping and
 * day/month/year, whatever the default QLocale is. formatFloat takes either a picture string or a
 * NumberPicture read once. writeFloatDigits and writeIntegerDigits write the same text into a
 * caller's buffer and return the end pointer. Other cases cover general and fixed-width numbers,
 * printf-like templates, dates and times, half-to-even rounding, upper-casing of accented letters,
 * and the parsing of dates, integers and numbers.
 */
#include "common/TextFormats.h"
#include <QTest>
#include <cmath>
#include <limits>

using namespace zarnel;

// Lets optionals be data columns; QCOMPARE on them compares presence and value.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestTextFormats : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void general_data();
    void general();
    void fixed_data();
    void fixed();
    void integers_data();
    void integers();
    void printf_data();
    void printf();
    void datesAndTimes();
    void parseDate_data();
    void parseDate();
    void upperCase_data();
    void upperCase();
    void halfEven_data();
    void halfEven();
    void parseInteger_data();
    void parseInteger();
    void parseNumber_data();
    void parseNumber();
    void independentOfMachineLocale();
};

void TestTextFormats::pictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* pic, double v, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(pic) << v << QString::fromUtf8(text);
    };
    row("speed 7.5", "##0.00", 7.5, "7,50");
    row("zero", "##0.00", 0, "0,00");
    row("negative", "##0.00", -7.5, "-7,50");
    // 2.675 is stored just below 2.675 yet gives 2,68: rounding starts from the value's 15
    // significant digits, not from its binary value.
    row("2.675 as typed", "##0.00", 2.675, "2,68");
    row("1.005 as typed", "##0.00", 1.005, "1,01");
    // In pictures an exact half rounds away from zero, on both signs, unlike roundHalfEven.
    row("exact half away", "##0.00", 0.125, "0,13");
    row("negative half away", "##0.00", -0.125, "-0,13");
    // A negative value that rounds to zero loses its sign: 0,00, never -0,00.
    row("rounds to zero, no sign", "##0.00", -0.004, "0,00");
    row("carry into integer", "##0.00", 99.995, "100,00");
    // Integer digits beyond the picture are never cut.
    row("wider than picture", "##0.00", 12345.678, "12345,68");
    // At 15 significant digits this is 2.67500000000000, an exact half, so it rounds up like the
    // typed 2.675.
    row("computed just below half", "##0.00", 2.6749999999999994, "2,68");
    row("one decimal", "#0.0", 8.24, "8,2");
    row("one decimal half", "#0.0", 8.25, "8,3");
    row("one decimal carry", "#0.0", 10.96, "11,0");
    row("one decimal small", "#0.0", 0.05, "0,1");
    row("one decimal zero", "#0.0", 0, "0,0");
    row("metres", "####0", 120, "120");
    row("metres zero", "####0", 0, "0");
    row("integer half up", "####0", 2.5, "3");
    row("integer negative half", "####0", -2.5, "-3");
    row("integer carry", "####0", 99999.5, "100000");
    row("integer beyond picture", "####0", 1234567, "1234567");
    row("speed", "###0.00", 36.111111, "36,11");
    row("large", "###0.00", 1e17, "100000000000000000,00");
    // Only 15 significant digits are kept: 123456789012345 followed by 6 rounds up to …346, then
    // zeros fill the rest.
    row("beyond 15 digits", "###0.00", 12345678901234567.0, "12345678901234600,00");
    row("runs", "##0", 4, "4");
    row("runs below half", "##0", 0.4, "0");
    row("runs half", "##0", 0.5, "1");
    row("optional decimals", "0.0#", 1.5, "1,5");
    row("optional decimals used", "0.0#", 1.234, "1,23");
    // A '#' before the point prints no zero, so 0.5 gives ",5", and an all-'#' picture prints
    // nothing for zero.
    row("no integer zero", "#.##", 0.5, ",5");
    row("all optional zero", "#.##", 0, "");
    row("leading zeros", "000", 7, "007");
    // A ',' in the picture groups thousands with '.', and the picture's '.' comes out as the
    // decimal ','.
    row("grouping", "#,##0.00", 1234567.891, "1.234.567,89");
    row("grouping small", "#,##0.00", 123, "123,00");
    row("literals", "R$ #0.00 kg", 5, "R$ 5,00 kg");
    // A value too large for the picture falls back to the general form, as formatGeneral writes
    // it.
    row("huge goes general", "##0.00", 1e20, "1E20");
    row("empty picture", "", 7.5, "7,5");
    row("nan", "##0.00", std::numeric_limits<double>::quiet_NaN(), "NAN");
    row("-inf", "##0.00", -std::numeric_limits<double>::infinity(), "-INF");
    // Next to a half once scaled, or scaled beyond 1E8: rounded from the
    // 15 digits, not from the binary value.
    row("scaled half near 1E8", "##0.00", 999999.995, "1000000,00");
    // 1234567.125 is exact in binary and gives 123456712.5 once scaled by 100; rounded from its 15
    // digits, that half goes up to ,13.
    row("scaled beyond 1E8", "##0.00", 1234567.125, "1234567,13");
    // At 15 digits this is 0.124999998000000, below a half, so it goes down.
    row("2E-7 below a half", "##0.00", 0.124999998, "0,12");
    row("1E-5 below a half", "##0.00", 0.1249999, "0,12");
    row("1E-5 above a half", "##0.00", 0.1250001, "0,13");
    // At 15 digits 0.0000125 is an exact half in the sixth decimal, so it rounds up to 0,000013.
    row("six decimals half", "0.000000", 0.0000125, "0,000013");
    row("seven decimals", "0.0000000", 1.00000005, "1,0000001");
    row("negative rounds to zero", "#0.0", -0.04, "0,0");
    row("integer picture of an integer", "##0", -7, "-7");
}

void TestTextFormats::pictures()
{
    QFETCH(QString, picture);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatFloat(value, picture), text);
    // Read once and written in place (exports): the same text.
    const NumberPicture read(picture);
    QCOMPARE(formatFloat(value, read), text);
    // The buffer writers are checked only for pictures without literal text. The buffer holds
    // read.maxLength bytes, and the written length is the returned end pointer minus the buffer's
    // start.
    if (!read.hasLiteralText()) {
        QByteArray buf(read.maxLength, '\0');
        QCOMPARE(QString::fromLatin1(buf.data(), writeFloatDigits(buf.data(), value, read) - buf.data()), text);
        // The integer writer is checked only for finite whole values below 1e18, so the qint64
        // conversion cannot overflow: 120 and -7 qualify, 7.5 does not.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
            const qint64 whole = qint64(value);
            QCOMPARE(QString::fromLatin1(buf.data(), writeIntegerDigits(buf.data(), whole, read) - buf.data()), text);
        }
    }
}

void TestTextFormats::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("7.5") << 7.5 << "7,5";
    QTest::newRow("10") << 10.0 << "10";
    QTest::newRow("100") << 100.0 << "100";
    QTest::newRow("0") << 0.0 << "0";
    // Negative zero shows as plain 0.
    QTest::newRow("-0") << -0.0 << "0";
    // At most 15 significant digits, the last one rounded: 2/3 ends in …667.
    QTest::newRow("1/3") << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("2/3") << 2.0 / 3 << "0,666666666666667";
    QTest::newRow("-1/3") << -1.0 / 3 << "-0,333333333333333";
    // 0.1 + 0.2 is 0.30000000000000004 in binary; at 15 digits it is 0.300000000000000, and
    // trailing zeros are dropped.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0,3";
    QTest::newRow("12.5") << 12.5 << "12,5";
    // Fixed form down to 1e-5 and scientific from 1e-6; upward, 15 integer digits stay fixed and
    // 1e15 goes scientific. Exponents use 'E' with no plus sign and no leading zeros.
    QTest::newRow("1e-5 fixed") << 1e-5 << "0,00001";
    QTest::newRow("0.000123") << 0.000123 << "0,000123";
    QTest::newRow("1e-6 scientific") << 1e-6 << "1E-6";
    QTest::newRow("-1.5e-7") << -1.5e-7 << "-1,5E-7";
    QTest::newRow("15 digits fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("1e15") << 1e15 << "1E15";
    QTest::newRow("1.5e15") << 1.5e15 << "1,5E15";
    // The mantissa is rounded to 15 digits: 1,23456789012346E15.
    QTest::newRow("16 digits") << 1234567890123456.0 << "1,23456789012346E15";
    QTest::newRow("-2.5e20") << -2.5e20 << "-2,5E20";
    QTest::newRow("1e300") << 1e300 << "1E300";
    // Trailing zeros in the mantissa are dropped: 2.22507385850720 becomes 2,2250738585072.
    QTest::newRow("smallest normal") << 2.2250738585072014e-308 << "2,2250738585072E-308";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "INF";
}

void TestTextFormats::general()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral(value), text);
}

void TestTextFormats::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // The width is a minimum with spaces on the left; a wider value is never cut, as "never cut"
    // shows.
    QTest::newRow("%7.2f of 7.5") << 7.5 << 7 << 2 << "   7,50";
    QTest::newRow("negative") << -7.5 << 7 << 2 << "  -7,50";
    QTest::newRow("%5.1f of 2") << 2.0 << 5 << 1 << "  2,0";
    QTest::newRow("%5.0f of 3") << 3.0 << 5 << 0 << "    3";
    // With no decimals, 2.5 gives 3, away from zero, where roundHalfEven gives 2.
    QTest::newRow("%5.0f of 2.5") << 2.5 << 5 << 0 << "    3";
    QTest::newRow("never cut") << 12345678.9 << 7 << 2 << "12345678,90";
    QTest::newRow("as typed") << 2.675 << 0 << 2 << "2,68";
    // A negative value that rounds to zero prints no sign.
    QTest::newRow("zero without sign") << -0.001 << 6 << 2 << "  0,00";
    QTest::newRow("below one") << 0.5 << 0 << 3 << "0,500";
}

void TestTextFormats::fixed()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(formatFixed(value, width, decimals), text);
}

void TestTextFormats::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minDigits");
    QTest::addColumn<QString>("text");

    // The width pads with spaces and minDigits with zeros, and the sign counts in the width: -5
    // with 3 and 2 gives "-05".
    QTest::newRow("%2.2d") << qint64(5) << 2 << 2 << "05";
    QTest::newRow("%2d") << qint64(5) << 2 << 1 << " 5";
    QTest::newRow("%3.3d") << qint64(83) << 3 << 3 << "083";
    QTest::newRow("negative") << qint64(-5) << 3 << 2 << "-05";
    QTest::newRow("wider value") << qint64(123) << 2 << 2 << "123";
    QTest::newRow("plain") << qint64(0) << 0 << 1 << "0";
    // The smallest qint64 must come out whole, all 19 digits with its sign.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 0 << 1 << "-9223372036854775808";
}

void TestTextFormats::integers()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(int, minDigits);
    QFETCH(QString, text);
    QCOMPARE(formatInt(value, width, minDigits), text);
}

void TestTextFormats::printf_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    auto row = [](const char* name, const QString& got, const char* want) {
        QTest::newRow(name) << got << QString::fromUtf8(want);
    };
    // Arguments come as a mixed list of ints, doubles and strings; %2.2d works as formatInt and
    // %7.2f as formatFixed, with the decimal comma.
    row("total time", formatPrintf("%2.2d:%2.2d.%3.3d", {1, 23, 456}), "01:23.456");
    row("total time zero", formatPrintf("%2.2d:%2.2d.%3.3d", {0, 0, 0}), "00:00.000");
    row("%7.2f", formatPrintf("%7.2f", {7.5}), "   7,50");
    row("averages line", formatPrintf("Velocidade  (M/S) -> Max: %7.2f Min: %7.2f Med: %7.2f", {9.5, 2.25, 6.125}),
        "Velocidade  (M/S) -> Max:    9,50 Min:    2,25 Med:    6,13");
    // %% gives one percent sign, at the start or at the end.
    row("percent", formatPrintf("%%Fadiga           -> Med: %7.2f", {12.345}),
        "%Fadiga           -> Med:   12,35");
    row("power", formatPrintf("Potência  Max: %6.1fW %6.1fW/Kg", {1234.56, 15.43}),
        "Potência  Max: 1234,6W   15,4W/Kg");
    row("trailing percent", formatPrintf("Indice Fadiga: %6.1f%%", {23.456}), "Indice Fadiga:   23,5%");
    row("%5.0f", formatPrintf("%5.0f", {3}), "    3");
    row("%5.1f", formatPrintf("%5.1f", {2}), "  2,0");
    row("date prompt", formatPrintf("%2d/%2d/%4d", {1, 2, 2005}), " 1/ 2/2005");
    row("hint", formatPrintf("[X: %6.2f][Y: %6.2f]", {1.5, -2.25}), "[X:   1,50][Y:  -2,25]");
    // The '-' flag pads on the right instead.
    row("left aligned", formatPrintf("%-5d|", {42}), "42   |");
    row("strings", formatPrintf("%s=%d", {"Tipo", 1}), "Tipo=1");
    row("string cut", formatPrintf("%.3s", {QStringLiteral("abcdef")}), "abc");
    // %s of a number writes it in general form.
    row("number as string", formatPrintf("%s", {7.5}), "7,5");
    // %f without a precision gives two decimals.
    row("default decimals", formatPrintf("%f", {1.0}), "1,00");
    // A double under %d prints as an integer: 2.5 gives 2.
    row("double to %d", formatPrintf("%d", {2.5}), "2");
    // A conversion with no argument left, an unknown conversion and a trailing lone '%' are all
    // copied as they stand.
    row("missing argument", formatPrintf("%d %d", {1}), "1 %d");
    row("unknown conversion", formatPrintf("%q", {1}), "%q");
    row("dangling percent", formatPrintf("50%", {}), "50%");
}

void TestTextFormats::printf()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestTextFormats::datesAndTimes()
{
    QCOMPARE(formatDate(QDate(2005, 2, 1)), QStringLiteral("01/02/2005"));
    QCOMPARE(formatDate(QDate(2010, 12, 31)), QStringLiteral("31/12/2010"));
    // An invalid date or time gives an empty string.
    QCOMPARE(formatDate(QDate()), QString());
    QCOMPARE(formatTime(QTime(9, 5)), QStringLiteral("09:05"));
    // Seconds are dropped, never rounded up: 23:59:59 shows 23:59.
    QCOMPARE(formatTime(QTime(23, 59, 59)), QStringLiteral("23:59"));
    QCOMPARE(formatTime(QTime()), QString());
}

void TestTextFormats::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");   // invalid: refused

    QTest::newRow("full") << "01/02/2005" << QDate(2005, 2, 1);
    QTest::newRow("short parts") << "1/2/2005" << QDate(2005, 2, 1);
    // Blanks are allowed around a part's digits, as an input mask leaves them, but a mask with no
    // digits at all is refused.
    QTest::newRow("masked blanks") << " 1/ 2/2005" << QDate(2005, 2, 1);
    QTest::newRow("blanks around parts") << " 1 /2 / 2005 " << QDate(2005, 2, 1);
    QTest::newRow("leap day") << "29/02/2000" << QDate(2000, 2, 29);
    QTest::newRow("last date") << "31/12/9999" << QDate(9999, 12, 31);
    QTest::newRow("no leap day") << "29/02/2001" << QDate();
    QTest::newRow("blank mask") << "  /  /    " << QDate();
    QTest::newRow("empty") << "" << QDate();
    // Day and month may have one digit, but "1/2/05" is refused.
    QTest::newRow("two-digit year") << "1/2/05" << QDate();
    QTest::newRow("day 32") << "32/01/2005" << QDate();
    QTest::newRow("month 13") << "01/13/2005" << QDate();
    QTest::newRow("day 0") << "0/1/2005" << QDate();
    // Year 0 is refused, while 9999 is accepted.
    QTest::newRow("year 0") << "01/02/0000" << QDate();
    QTest::newRow("four parts") << "01/02/2005/1" << QDate();
    QTest::newRow("letters") << "a1/02/2005" << QDate();
    QTest::newRow("dashes") << "01-02-2005" << QDate();
    // A blank between a part's digits is refused, as is any sign.
    QTest::newRow("blank inside part") << "01/02/20 5" << QDate();
    QTest::newRow("sign") << "+1/02/2005" << QDate();
}

void TestTextFormats::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> parsed = zarnel::parseDate(text);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

void TestTextFormats::upperCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    QTest::newRow("cedilla and tilde") << "ação" << "AÇÃO";
    QTest::newRow("phrase") << "avaliação física" << "AVALIAÇÃO FÍSICA";
    QTest::newRow("accents") << "áàâäéêèëíóôõöúüñ" << "ÁÀÂÄÉÊÈËÍÓÔÕÖÚÜÑ";
    QTest::newRow("already upper") << "JOSÉ 123 /-" << "JOSÉ 123 /-";
    // Each character maps to one character: ß has no single capital and stays as it is.
    QTest::newRow("one for one") << "straße" << "STRAßE";
    // µ and ƒ stay lower-case because their capitals fall outside the code page, while œ, ž, š and
    // ÿ in the next row get theirs.
    QTest::newRow("capital outside code page") << "µs ƒ" << "µS ƒ";
    QTest::newRow("code page capitals") << "œ ž š ÿ" << "Œ Ž Š Ÿ";
    QTest::newRow("empty") << "" << "";
}

void TestTextFormats::upperCase()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(upperAccents(text), upper);
}

void TestTextFormats::halfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");

    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("-3.5") << -3.5 << qint64(-4);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    // 3652 / 365.25 is 9.9986…, not a half, so it goes to the nearest integer, 10.
    QTest::newRow("age 9.9986") << 3652 / 365.25 << qint64(10);
    QTest::newRow("2.4999") << 2.4999 << qint64(2);
    QTest::newRow("2.5001") << 2.5001 << qint64(3);
    QTest::newRow("-0.4") << -0.4 << qint64(0);
    // 1e15 + 0.5 is exact in binary, and the half goes to the even neighbour, 1e15.
    QTest::newRow("large half") << 1e15 + 0.5 << qint64(1000000000000000);
    // NaN, infinity and values beyond qint64's range all give 0.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << qint64(0);
    QTest::newRow("beyond range") << 1e19 << qint64(0);
}

void TestTextFormats::halfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

void TestTextFormats::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("value");

    QTest::newRow("plain") << "42" << std::optional<qint64>(42);
    QTest::newRow("blanks and sign") << " -7 " << std::optional<qint64>(-7);
    QTest::newRow("plus") << "+3" << std::optional<qint64>(3);
    // The qint64 maximum is accepted, and one more is refused rather than wrapped.
    QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("overflow") << "9223372036854775808" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    // A sign with no digits is refused, as are blanks between digits.
    QTest::newRow("sign only") << "-" << std::optional<qint64>();
    QTest::newRow("decimal") << "1,5" << std::optional<qint64>();
    QTest::newRow("letters") << "12a" << std::optional<qint64>();
    QTest::newRow("inner blank") << "1 2" << std::optional<qint64>();
}

void TestTextFormats::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, value);
    QCOMPARE(zarnel::parseInteger(text), value);
}

void TestTextFormats::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("value");

    QTest::newRow("comma") << "7,5" << std::optional<double>(7.5);
    // Either a comma or a point is the decimal separator, but only one may appear, so "1.234,5"
    // with thousands grouping is refused.
    QTest::newRow("dot") << "7.5" << std::optional<double>(7.5);
    QTest::newRow("blanks and sign") << " -0,25 " << std::optional<double>(-0.25);
    QTest::newRow("plus") << "+3" << std::optional<double>(3);
    QTest::newRow("no integer part") << ",5" << std::optional<double>(0.5);
    QTest::newRow("no decimals") << "5," << std::optional<double>(5);
    // The exponent takes 'E' or 'e' and a sign; an exponent with no digits is refused.
    QTest::newRow("exponent") << "1,5E3" << std::optional<double>(1500);
    QTest::newRow("negative exponent") << "1e-3" << std::optional<double>(0.001);
    // "0,1" must give the same nearest double as the literal 0.1.
    QTest::newRow("nearest double") << "0,1" << std::optional<double>(0.1);
    QTest::newRow("empty") << "" << std::optional<double>();
    QTest::newRow("separator only") << "," << std::optional<double>();
    QTest::newRow("thousands") << "1.234,5" << std::optional<double>();
    QTest::newRow("two commas") << "1,2,3" << std::optional<double>();
    QTest::newRow("letters") << "abc" << std::optional<double>();
    QTest::newRow("bare exponent") << "1e" << std::optional<double>();
    // A value that overflows the double range is refused, not returned as infinity.
    QTest::newRow("overflow") << "1e400" << std::optional<double>();
    QTest::newRow("inner blank") << "12 3" << std::optional<double>();
}

void TestTextFormats::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QCOMPARE(zarnel::parseNumber(text), value);
}

void TestTextFormats::independentOfMachineLocale()
{
    // A locale with other separators must not leak into the suite's texts.
    const QLocale old;
    // US English uses the opposite separators, so any leak would turn 1.234,50 into 1,234.50.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(formatFloat(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
    QCOMPARE(formatGeneral(7.5), QStringLiteral("7,5"));
    QCOMPARE(formatDate(QDate(2005, 2, 1)), QStringLiteral("01/02/2005"));
    QCOMPARE(zarnel::parseNumber(QStringLiteral("7,5")), std::optional<double>(7.5));
    // Puts the earlier default back, so later tests run under it.
    QLocale::setDefault(old);
}

// Runs this object's tests for a shared main and returns QTest::qExec's result.
int runTextFormatsTests(int argc, char** argv)
{
    TestTextFormats t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_textformats.moc"
