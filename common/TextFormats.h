#pragma once
// The suite's display and input formats, the same on every machine whatever
// its locale: comma as decimal separator, dates "dd/mm/yyyy", times "hh:nn".
//
// Numbers are first taken to 15 significant digits (the shortest decimal that
// reads back as the same double, rounded half away from zero when longer), and
// every later rounding works on those decimal digits, half away from zero.
// So 2.675 shows as "2,68" with two decimals, as the user typed it, and a
// computed 7.4999999999999991 shows as "7,50".
#include <QDate>
#include <QString>
#include <QTime>
#include <concepts>
#include <initializer_list>
#include <optional>
#include <variant>

namespace zarnel {

// A numeric picture: '0' a digit always shown, '#' a digit shown only when
// significant, '.' the decimal point (shown as a comma), ',' anywhere asks for
// thousands grouping (shown as '.'). Other characters before the first or
// after the last placeholder are copied as they stand ("R$ #0.00"); the
// suite needs no ';' sections, so ';' has no meaning of its own.
// Digits left of the leftmost placeholder are always shown; the last shown
// decimal is rounded. Negative values get a leading '-', except when the
// rounded text is zero. An empty picture gives the general format; so do
// magnitudes of 1E18 and above, NaN and infinities.
QString formatFloat(double v, const QString& picture);

// A picture read once, for formatting many numbers with it (an export, a
// grid column).
struct NumberPicture {
    explicit NumberPicture(const QString& picture);
    bool general = false;     // empty picture: general format
    bool literalOnly = false; // no placeholder: the picture is the text
    QString prefix, suffix;   // text before the first and after the last placeholder
    int intPlaces = 0, minInt = 0, decPlaces = 0, minDec = 0;
    bool grouping = false;
    bool hasLiteralText() const { return literalOnly || !prefix.isEmpty() || !suffix.isEmpty(); }
    // Room the digits of one number take at most.
    int maxLength = 32;
};
QString formatFloat(double v, const NumberPicture& picture);
// formatFloat's text written as ASCII at out, for a picture without literal
// text; out has room for picture.maxLength bytes. Returns the end.
char* writeFloatDigits(char* out, double v, const NumberPicture& picture);
// The same for a whole number (formatFloat of it as a double).
char* writeIntegerDigits(char* out, qint64 v, const NumberPicture& picture);

// General format: up to 15 significant digits, no trailing zeros, comma.
// Scientific when the decimal exponent is below -5 or at least 15, written as
// mantissa, 'E', a '-' only for negative exponents and no leading zeros:
// 1E-6, 1,5E15, -2,5E-7. NaN and infinities read "NAN", "INF", "-INF".
QString formatGeneral(double v);

// "%W.Df": D decimals, right-aligned with blanks to W characters (never cut).
QString formatFixed(double v, int width, int decimals);

// "%W.Pd": at least P digits (zeros in front, after the sign), then
// right-aligned with blanks to W characters. "%2.2d" of 5 = "05",
// "%2d" of 5 = " 5".
QString formatInt(qint64 v, int width = 0, int minDigits = 1);

// One argument of formatPrintf.
class FormatArg {
public:
    template <std::integral T>
    FormatArg(T v) : value_(qint64(v)) {}
    template <std::floating_point T>
    FormatArg(T v) : value_(double(v)) {}
    FormatArg(const QString& s) : value_(s) {}
    FormatArg(const char* s) : value_(QString::fromUtf8(s)) {}

    const std::variant<qint64, double, QString>& value() const { return value_; }

private:
    std::variant<qint64, double, QString> value_;
};

// The platform's Format with the comma: %[-][W][.P] followed by d, f or s,
// and %% for a percent sign. %d pads as formatInt, %f as formatFixed
// (2 decimals when P is absent), %s cuts the text to P characters; '-'
// aligns left. A double given to %d is rounded half to even; a number given
// to %s shows in general format. A conversion with no argument left, or an
// unknown one, is copied as it stands.
// formatPrintf("%2.2d:%2.2d.%3.3d", {1, 23, 456}) == "01:23.456"
QString formatPrintf(const QString& fmt, std::initializer_list<FormatArg> args);

// "dd/mm/yyyy"; an invalid (empty) date gives "".
QString formatDate(const QDate& d);
// "hh:nn" (24 hours); an invalid time gives "".
QString formatTime(const QTime& t);

// Day/month/year as typed or as a masked edit holds it: one or two digits for
// day and month, four for the year, blanks around each part allowed
// (" 1/ 2/2005"). A blank mask "  /  /    " or an impossible date gives none.
std::optional<QDate> parseDate(const QString& text);

// Upper case as the suite's text needs it: accented letters too ("ação" ->
// "AÇÃO"), one character for one, and a Windows-1252 letter is kept as it is
// when its capital is not in Windows-1252 (µ, ƒ), so reports stay readable.
QString upperAccents(const QString& text);

// Nearest integer, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2. NaN, infinities and values beyond the 64-bit range give 0.
qint64 roundHalfEven(double v);

// A whole number typed by the user: blanks around it, an optional sign, digits.
std::optional<qint64> parseInteger(const QString& text);

// A number typed by the user: blanks around it, an optional sign, digits with
// one decimal separator (comma or dot) and an optional exponent ("1,5E3").
// No thousands separators. Overflow gives none.
std::optional<double> parseNumber(const QString& text);

} // namespace zarnel
