#include "TableRules.h"
#include <charconv>
#include <cstdlib>
#include "DatasetError.h"
#include "Table.h"
#include "common/TextFormats.h"
#include <cmath>

namespace zarnel::rules {

int ageYears(const QDate& birth, const QDate& at)
{
    if (!birth.isValid() || !at.isValid())
        return 0;
    const double years = double(birth.daysTo(at)) / 365.25;
    if (!std::isfinite(years))
        return 0;
    return int(roundHalfEven(years));
}

QString totalTimeText(const QVariant& ms)
{
    const qint64 t = (ms.isValid() && !ms.isNull()) ? ms.toLongLong() : 0;
    const qint64 minutes = (t % 3600000) / 60000;
    const qint64 seconds = (t % 60000) / 1000;
    const qint64 millis = t % 1000;
    // Written in place: a grid, a list or an export shows it on every row.
    char buf[16];
    char* w = buf;
    auto pad = [&w](qint64 v, int width) {
        // "%2.2d": at least two digits, a minus sign in front of the digits.
        if (v < 0)
            *w++ = '-';
        char digits[8];
        char* end = std::to_chars(digits, digits + sizeof digits, std::llabs(v)).ptr;
        for (int n = int(end - digits); n < width; ++n)
            *w++ = '0';
        for (const char* d = digits; d < end; ++d)
            *w++ = *d;
    };
    pad(minutes, 2);
    *w++ = ':';
    pad(seconds, 2);
    *w++ = '.';
    pad(millis, 3);
    return QString::fromLatin1(buf, w - buf);
}

void attachNumbering(Table& t)
{
    // The number is taken before the insertion and written on the new row.
    auto next = std::make_shared<int>(1);
    t.beforeInsert = [next](Table& table) {
        table.first();
        if (table.isEmpty()) {
            *next = 1;
            return;
        }
        table.last();
        *next = table.field(0).asInteger() + 1;
    };
    t.onNewRecord = [next](Table& table) { table.field(0).setValue(*next); };
}

void attachAthleteRules(Table& avaliados, std::function<QDate()> today)
{
    if (!today)
        today = [] { return QDate::currentDate(); };
    const int idade = avaliados.def().indexOf(QStringLiteral("Idade"));
    const int nasc = avaliados.def().indexOf(QStringLiteral("Nascimento"));
    avaliados.onCalcFields = [idade, nasc, today](Table&, Record& r) {
        r[idade] = ageYears(r.at(nasc).toDate(), today());
    };
    avaliados.fieldByName(QStringLiteral("Sexo")).onValidate = [](Field&, const QVariant& v) {
        const QString s = v.toString();
        if (s != QLatin1String("M") && s != QLatin1String("F"))
            throw DatasetError(QString::fromUtf8(kSexMessage));
    };
}

static void attachEvaluationRules(Table& maval, Table* athletes);

void attachEvaluationRules(Table& maval, Table& avaliados) { attachEvaluationRules(maval, &avaliados); }
void attachEvaluationRules(Table& maval) { attachEvaluationRules(maval, nullptr); }

static void attachEvaluationRules(Table& maval, Table* athletes)
{
    maval.beforePost = [athletes](Table& t) {
        int age = 0;
        try {
            // The athletes table normally stands on this evaluation's athlete
            // (recording and the editor put it there). When it stands on
            // another one, that athlete's birth date would give a wrong age:
            // the evaluation's own copy of the birth date is used instead.
            const int athlete = t.fieldByName(QStringLiteral("AvaliadoN")).asInteger();
            QDate birth;
            if (athletes && athletes->active() && !athletes->isEmpty()
                && athletes->fieldByName(QStringLiteral("Avaliado")).asInteger() == athlete)
                birth = athletes->fieldByName(QStringLiteral("Nascimento")).asDate();
            else
                birth = t.fieldByName(QStringLiteral("AvaliadoNascimento")).asDate();
            age = ageYears(birth, t.fieldByName(QStringLiteral("Data")).asDate());
        } catch (...) {
            age = 0;
        }
        t.fieldByName(QStringLiteral("Avaliadoidade")).setValue(age);
    };
    maval.fieldByName(QStringLiteral("Tempototal")).onGetText = [](const QVariant& v) {
        return totalTimeText(v);
    };
}

void attachProtocolRules(Table& protocolos)
{
    protocolos.fieldByName(QStringLiteral("Protocolo")).onValidate = [](Field&, const QVariant& v) {
        if (v.isNull())
            return;
        const int n = v.toInt();
        if (n < 0 || n > 128)
            throw DatasetError(QStringLiteral("Valor inválido para o campo protocolo"));
    };
}

void attachSplitRules(Table& saval)
{
    setReactionHook(saval, {});
}

void setReactionHook(Table& saval, std::function<void(int)> hook)
{
    if (!hook) {
        saval.afterScroll = nullptr;
        return;
    }
    saval.afterScroll = [hook](Table& t) {
        try {
            if (!t.active() || t.isEmpty())
                return;
            if (t.fieldByName(QStringLiteral("Sequencia")).asInteger() == 0)
                hook(t.fieldByName(QStringLiteral("Milisegundos")).asInteger());
        } catch (...) {
            // Any failure here is ignored by design.
        }
    };
}

} // namespace zarnel::rules
