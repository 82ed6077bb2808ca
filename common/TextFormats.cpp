#include "TextFormats.h"
#include "Cp1252.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zarnel {

namespace {

constexpr int kPrecision = 15;

// value = 0.digits x 10^pointPos; digits carry no trailing zeros, and are
// empty for zero. Held in place: formatting a grid or an export formats
// millions of numbers.
struct Decimal {
    bool negative = false;
    char digits[32]; // the first n are set
    int n = 0;
    int pointPos = 0;

    bool isZero() const { return n == 0; }
    // Digit `index` of 0.digits; zeros beyond both ends.
    char digitAt(int index) const { return index >= 0 && index < n ? digits[index] : '0'; }
};

void trimTrailingZeros(Decimal& d)
{
    while (d.n > 0 && d.digits[d.n - 1] == '0')
        --d.n;
    if (d.n == 0)
        d.pointPos = 0;
}

// Keeps `keep` leading digits, rounding half away from zero.
void roundToDigits(Decimal& d, int keep)
{
    if (keep >= d.n)
        return;
    if (keep < 0) {
        d.n = 0;
        d.pointPos = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            std::memmove(d.digits + 1, d.digits, size_t(d.n));
            d.digits[0] = '1';
            ++d.n;
            ++d.pointPos;
        }
    }
    trimTrailingZeros(d);
}

// The rounding error of the product p = a x b, exactly: a x b = p + error.
double productError(double a, double b, double p)
{
#ifdef __FMA__
    return std::fma(a, b, -p);
#else
    // Dekker's product (no fused instructions on this target to spoil it).
    constexpr double kSplit = 134217729.0; // 2^27 + 1
    const double ca = kSplit * a, ah = ca - (ca - a), al = a - ah;
    const double cb = kSplit * b, bh = cb - (cb - b), bl = b - bh;
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// The 15 significant digits of a finite v from 1E-5 to below 1E15 taken
// straight from its binary value, as toDecimal gives them, without the
// shortest digits: when no 15-digit midpoint lies within half an ulp of v,
// every number that reads back as v (the shortest digits among them) rounds
// to the same 15 digits. False near a midpoint and outside that range.
bool quickDecimal(double v, Decimal& d)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const double a = std::fabs(v);
    if (!(a >= 1e-5 && a < 1e15))
        return false;
    // 10^e <= a < 10^(e+1); a guess off by one below 1 puts y out of range.
    int e = 0;
    if (a >= 1) {
        while (e < 14 && a >= kPow10[e + 1])
            ++e;
    } else {
        e = -1;
        while (e > -5 && a * kPow10[-e] < 1)
            --e;
    }
    const int p = 14 - e; // 0 to 19: 10^p is exact
    const double scale = kPow10[p];
    const double y = a * scale;
    if (!(y >= 1e14 + 1 && y < 1e15 - 1))
        return false;
    // a x 10^p exactly is y + err; err is the product's rounding error.
    const double err = productError(a, scale, y);
    const double whole = std::floor(y);
    const double t = (y - whole) + err;
    // The next double up: a is positive and finite.
    const double halfUlp = (std::bit_cast<double>(std::bit_cast<quint64>(a) + 1) - a) * 0.5 * scale;
    if (std::fabs(t - 0.5) <= halfUlp * 1.0001 + 1e-9)
        return false;
    const auto digits = quint64(whole) + (t > 0.5 ? 1 : 0);
    const auto res = std::to_chars(d.digits, d.digits + sizeof d.digits, digits);
    d.n = int(res.ptr - d.digits);
    if (d.n != kPrecision)
        return false;
    d.negative = std::signbit(v);
    d.pointPos = e + 1;
    trimTrailingZeros(d);
    return true;
}

// Finite v to at most 15 significant digits.
Decimal toDecimal(double v)
{
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0)
        return d;
    if (quickDecimal(v, d))
        return d;
    d = Decimal();
    d.negative = std::signbit(v);
    // The shortest digits that read back as v: "d[.ddd]e[+-]xx", at most
    // 17 digits.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char* p = buf;
    while (p < res.ptr && *p != 'e') {
        if (*p != '.')
            d.digits[d.n++] = *p;
        ++p;
    }
    ++p; // 'e'
    const bool negativeExponent = p < res.ptr && *p == '-';
    if (p < res.ptr && (*p == '-' || *p == '+'))
        ++p;
    int exponent = 0;
    for (; p < res.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    d.pointPos = (negativeExponent ? -exponent : exponent) + 1;
    trimTrailingZeros(d);
    roundToDigits(d, kPrecision);
    return d;
}

// A whole number's digits, as toDecimal gives them for it (exact below
// 10^15).
Decimal integerDecimal(qint64 v)
{
    Decimal d;
    d.negative = v < 0;
    if (v == 0)
        return d;
    const auto res = std::to_chars(d.digits, d.digits + sizeof d.digits, v < 0 ? 0 - quint64(v) : quint64(v));
    d.n = int(res.ptr - d.digits);
    d.pointPos = d.n;
    trimTrailingZeros(d);
    return d;
}

// Rounds to `decimals` places after the point.
void roundToDecimals(Decimal& d, int decimals)
{
    if (!d.isZero())
        roundToDigits(d, d.pointPos + decimals);
}

QString integerDigits(const Decimal& d, int minDigits)
{
    QString out;
    for (int i = 0; i < d.pointPos; ++i)
        out.append(QLatin1Char(d.digitAt(i)));
    if (out.size() < minDigits)
        out.prepend(QString(minDigits - out.size(), QLatin1Char('0')));
    return out;
}

QString fractionDigits(const Decimal& d, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out.append(QLatin1Char(d.digitAt(d.pointPos + i)));
    return out;
}

QString nonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString sign(const Decimal& d)
{
    return d.negative && !d.isZero() ? QStringLiteral("-") : QString();
}

QString padLeft(const QString& s, int width, bool leftAlign = false)
{
    if (s.size() >= width)
        return s;
    const QString blanks(width - s.size(), QLatin1Char(' '));
    return leftAlign ? s + blanks : blanks + s;
}

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

} // namespace

namespace {

// Digits written in place: formatting a grid or an export formats millions
// of numbers. The caller gives room for NumberPicture::maxLength bytes.
struct DigitWriter {
    char* p;
    void put(char c) { *p++ = c; }
    void put(const char* s, int n)
    {
        std::memcpy(p, s, size_t(n));
        p += n;
    }
};

// formatGeneral's text of a finite v, as ASCII.
void generalDigits(double v, DigitWriter& text)
{
    const Decimal d = toDecimal(v);
    if (d.isZero()) {
        text.put('0');
        return;
    }
    const int exponent = d.pointPos - 1;
    if (d.negative)
        text.put('-');
    if (exponent < -5 || exponent >= kPrecision) {
        text.put(d.digits[0]);
        if (d.n > 1) {
            text.put(',');
            text.put(d.digits + 1, d.n - 1);
        }
        text.put('E');
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, exponent);
        text.put(buf, int(res.ptr - buf));
        return;
    }
    if (d.pointPos <= 0)
        text.put('0');
    for (int i = 0; i < d.pointPos; ++i)
        text.put(d.digitAt(i));
    const int decimals = d.n - d.pointPos;
    if (decimals > 0) {
        text.put(',');
        for (int i = 0; i < decimals; ++i)
            text.put(d.digitAt(d.pointPos + i));
    }
}

// v already rounded to `decimals` places, straight from its binary value,
// when that gives what rounding its 15 digits would: |v| x 10^decimals
// below 1E8 (the 15 digits then lie within 6E-7 of it) and not within 1E-6
// of a half. False otherwise.
bool fixedDecimal(double v, int decimals, Decimal& d)
{
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals < 0 || decimals > 6)
        return false;
    const double y = std::fabs(v) * kScale[decimals];
    if (!(y < 1e8))
        return false;
    const double whole = std::floor(y);
    const double fraction = y - whole;
    if (std::fabs(fraction - 0.5) <= 1e-6)
        return false;
    d = integerDecimal(qint64(whole) + (fraction > 0.5 ? 1 : 0));
    d.negative = std::signbit(v);
    if (!d.isZero())
        d.pointPos -= decimals;
    return true;
}

// formatFloat's sign and digits (grouped, comma, decimals) of a finite v
// below 1E18 under a picture with placeholders, as ASCII.
void pictureDigits(Decimal d, const NumberPicture& p, DigitWriter& text)
{
    roundToDecimals(d, p.decPlaces);
    if (d.negative && !d.isZero())
        text.put('-');
    const int intDigits = std::max(d.pointPos, 0);
    const int padding = std::max(p.minInt - intDigits, 0);
    const int total = padding + intDigits;
    for (int i = 0; i < total; ++i) {
        if (p.grouping && i > 0 && (total - i) % 3 == 0)
            text.put('.');
        text.put(i < padding ? '0' : d.digitAt(i - padding));
    }
    int decimals = p.decPlaces;
    while (decimals > p.minDec && d.digitAt(d.pointPos + decimals - 1) == '0')
        --decimals;
    if (decimals > 0) {
        text.put(',');
        for (int i = 0; i < decimals; ++i)
            text.put(d.digitAt(d.pointPos + i));
    }
}

// The digits of formatFloat's text: general format, or by the picture.
void floatDigits(double v, const NumberPicture& p, DigitWriter& text)
{
    if (!std::isfinite(v)) {
        const char* t = std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
        text.put(t, int(std::strlen(t)));
    } else if (p.general || std::fabs(v) >= 1e18) {
        generalDigits(v, text);
    } else {
        Decimal d;
        if (!fixedDecimal(v, p.decPlaces, d))
            d = toDecimal(v);
        pictureDigits(d, p, text);
    }
}

} // namespace

QString formatGeneral(double v)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    char buf[40];
    DigitWriter text{buf};
    generalDigits(v, text);
    return QString::fromLatin1(buf, text.p - buf);
}

NumberPicture::NumberPicture(const QString& picture)
{
    general = picture.isEmpty();
    if (general)
        return;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        if (isPlaceholder(picture.at(i)) || picture.at(i) == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        literalOnly = true;
        prefix = picture;
        return;
    }
    prefix = picture.left(first);
    suffix = picture.mid(last + 1);
    bool afterPoint = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            grouping = true;
        } else if (isPlaceholder(c)) {
            if (afterPoint) {
                ++decPlaces;
                if (c == QLatin1Char('0'))
                    minDec = decPlaces;
            } else {
                ++intPlaces;
                if (c == QLatin1Char('0') && minInt == 0)
                    minInt = 1;
                else if (minInt > 0)
                    ++minInt;
            }
        }
    }
    // Sign, at most 19 integer digits below 1E18 (or the zeros asked for)
    // with their group marks, the comma and the decimals.
    const int digits = std::max(minInt, 19);
    maxLength = std::max(maxLength, 3 + digits + digits / 3 + decPlaces);
}

QString formatFloat(double v, const QString& picture) { return formatFloat(v, NumberPicture(picture)); }

QString formatFloat(double v, const NumberPicture& p)
{
    const bool byPicture = !p.general && std::isfinite(v) && std::fabs(v) < 1e18;
    if (byPicture && p.literalOnly)
        return p.prefix;
    QVarLengthArray<char, 96> buf(p.maxLength);
    DigitWriter text{buf.data()};
    floatDigits(v, p, text);
    const qsizetype n = text.p - buf.data();
    if (!byPicture)
        return QString::fromLatin1(buf.data(), n);
    // The sign stands before the picture's leading text.
    const bool negative = n > 0 && buf[0] == '-';
    QString out;
    out.reserve(n + p.prefix.size() + p.suffix.size());
    if (negative)
        out += QLatin1Char('-');
    out += p.prefix;
    out += QLatin1String(buf.data() + (negative ? 1 : 0), n - (negative ? 1 : 0));
    out += p.suffix;
    return out;
}

char* writeFloatDigits(char* out, double v, const NumberPicture& p)
{
    Q_ASSERT(!p.hasLiteralText());
    DigitWriter text{out};
    floatDigits(v, p, text);
    return text.p;
}

char* writeIntegerDigits(char* out, qint64 v, const NumberPicture& p)
{
    Q_ASSERT(!p.hasLiteralText());
    constexpr qint64 kExact = 999999999999999; // 15 digits
    if (p.general || v < -kExact || v > kExact)
        return writeFloatDigits(out, double(v), p);
    DigitWriter text{out};
    pictureDigits(integerDecimal(v), p, text);
    return text.p;
}

QString formatFixed(double v, int width, int decimals)
{
    if (!std::isfinite(v))
        return padLeft(nonFinite(v), width);
    decimals = qBound(0, decimals, 18);
    Decimal d = toDecimal(v);
    roundToDecimals(d, decimals);
    QString out = sign(d) + integerDigits(d, 1);
    if (decimals > 0)
        out += QLatin1Char(',') + fractionDigits(d, decimals);
    return padLeft(out, width);
}

QString formatInt(qint64 v, int width, int minDigits)
{
    // Through the unsigned magnitude so the smallest qint64 has one too.
    const quint64 magnitude = v < 0 ? 0 - quint64(v) : quint64(v);
    QString digits = QString::number(magnitude);
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
    if (v < 0)
        digits.prepend(QLatin1Char('-'));
    return padLeft(digits, width);
}

QString formatPrintf(const QString& fmt, std::initializer_list<FormatArg> args)
{
    QString out;
    auto next = args.begin();
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < fmt.size() && fmt.at(i) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        bool left = false;
        if (i < fmt.size() && fmt.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < fmt.size() && fmt.at(i).isDigit() && width < 1000)
            width = width * 10 + fmt.at(i++).digitValue();
        int precision = -1;
        if (i < fmt.size() && fmt.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            while (i < fmt.size() && fmt.at(i).isDigit() && precision < 1000)
                precision = precision * 10 + fmt.at(i++).digitValue();
        }
        const QChar conv = i < fmt.size() ? fmt.at(i).toLower() : QChar();
        const bool known = conv == QLatin1Char('d') || conv == QLatin1Char('f') || conv == QLatin1Char('s');
        if (!known || next == args.end()) {
            // Not ours to interpret: keep the text as written.
            const qsizetype end = i < fmt.size() ? i + 1 : i;
            out.append(fmt.mid(start, end - start));
            i = end;
            continue;
        }
        ++i;
        const auto& value = (next++)->value();
        QString text;
        if (conv == QLatin1Char('d')) {
            qint64 n = 0;
            if (const auto* p = std::get_if<qint64>(&value))
                n = *p;
            else if (const auto* p = std::get_if<double>(&value))
                n = roundHalfEven(*p);
            else
                n = parseInteger(std::get<QString>(value)).value_or(0);
            text = formatInt(n, 0, qMax(precision, 1));
        } else if (conv == QLatin1Char('f')) {
            double x = 0;
            if (const auto* p = std::get_if<qint64>(&value))
                x = double(*p);
            else if (const auto* p = std::get_if<double>(&value))
                x = *p;
            else
                x = parseNumber(std::get<QString>(value)).value_or(0);
            text = formatFixed(x, 0, precision < 0 ? 2 : precision);
        } else {
            if (const auto* p = std::get_if<qint64>(&value))
                text = QString::number(*p);
            else if (const auto* p = std::get_if<double>(&value))
                text = formatGeneral(*p);
            else
                text = std::get<QString>(value);
            if (precision >= 0)
                text.truncate(precision);
        }
        out.append(padLeft(text, width, left));
    }
    return out;
}

QString formatDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return QString::asprintf("%02d/%02d/%04d", d.day(), d.month(), d.year());
}

QString formatTime(const QTime& t)
{
    if (!t.isValid())
        return QString();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

std::optional<QDate> parseDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    const int maxLen[3] = {2, 2, 4};
    const int minLen[3] = {1, 1, 4};
    for (int k = 0; k < 3; ++k) {
        const QString p = parts.at(k).trimmed();
        if (p.size() < minLen[k] || p.size() > maxLen[k])
            return std::nullopt;
        for (const QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            values[k] = values[k] * 10 + (c.unicode() - '0');
        }
    }
    const QDate d(values[2], values[1], values[0]);
    if (!d.isValid() || values[2] < 1)
        return std::nullopt;
    return d;
}

QString upperAccents(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t up = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(i + 1)));
            out.append(QChar::fromUcs4(up));
            ++i;
            continue;
        }
        const char32_t up = QChar::toUpper(char32_t(c.unicode()));
        const bool leavesCodePage = cp1252Byte(c.unicode()) >= 0 && cp1252Byte(up) < 0;
        out.append(leavesCodePage ? c : QChar(char16_t(up)));
    }
    return out;
}

qint64 roundHalfEven(double v)
{
    // 2^63: the first double outside the range of qint64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(v) || v >= kLimit || v < -kLimit)
        return 0;
    double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
        f += 1;
    if (f >= kLimit)
        return 0;
    return qint64(f);
}

std::optional<qint64> parseInteger(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t.at(k) < QLatin1Char('0') || t.at(k) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    std::string s;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        if (t.at(i) == QLatin1Char('-'))
            s.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            s.push_back(char(c.unicode()));
            ++mantissaDigits;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !point) {
            s.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        s.push_back('e');
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            s.push_back(char(t.at(i++).unicode()));
        int expDigits = 0;
        for (; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i, ++expDigits)
            s.push_back(char(t.at(i).unicode()));
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace zarnel
