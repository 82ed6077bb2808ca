/*
 * Compiles the criteria list into typed comparisons, one per field, and applies them to records.
 * compileCriterion parses each entry's text by its field's class, and CompiledCriterion::holds
 * judges one value. CriteriaFilter recompiles whenever the list's version changes and drops
 * entries that do not parse. The table gets two callbacks from one shared filter: operator()
 * judges each record and caches display-text verdicts for strings and dates, and scope() describes
 * fields, value tests and store conditions for the scan without touching the list.
 */
#include "CriteriaFilter.h"
#include "common/TextFormats.h"
#include "data/Record.h"
#include "data/Table.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <memory>

namespace zarnel {

namespace {

// An empty date reads as day 0 of the platform's calendar.
const QDate kDayZero(1899, 12, 30);

// Only an optional sign and digits within the 32-bit range pass: "+12" and "-7" do, while "1.0", "
// 5" and "3000000000" do not.
bool parseWhole(const QString& s, qint64& out)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(s).hasMatch())
        return false;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    out = v;
    return true;
}

bool parseDecimal(const QString& s, double& out)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(s).hasMatch())
        return false;
    QString c = s;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Equal, AtLeast and AtMost are built from == and < alone; StartsWith and Contains never hold
// here.
template <typename T>
bool ordered(CriterionOp op, const T& f, const T& v)
{
    switch (op) {
    case CriterionOp::Equal: return f == v;
    case CriterionOp::AtLeast: return !(f < v);
    case CriterionOp::AtMost: return !(v < f);
    default: return false;
    }
}

} // namespace

CriterionClass criterionClassOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: return CriterionClass::Integer;
    case FieldType::Number: return CriterionClass::Float;
    case FieldType::Date: return CriterionClass::Date;
    default: return CriterionClass::Text;
    }
}

CompiledCriterion compileCriterion(int field, FieldType type, int op, const QString& text)
{
    CompiledCriterion c;
    c.field = field;
    c.cls = criterionClassOf(type);
    c.text = text;
    // An operator code outside 0..4 leaves valid false, so compile drops the entry.
    if (op < 0 || op > 4)
        return c;
    c.op = CriterionOp(op);
    switch (c.cls) {
    case CriterionClass::Integer: c.valid = parseWhole(text, c.integer); break;
    case CriterionClass::Float: c.valid = parseDecimal(text, c.number); break;
    case CriterionClass::Date:
        // StartsWith and Contains on dates compare display text, so any text is accepted; the
        // other operators need a date that parseDate accepts.
        if (c.op == CriterionOp::StartsWith || c.op == CriterionOp::Contains) {
            c.valid = true;
        } else if (const auto d = parseDate(text)) {
            c.date = *d;
            c.valid = true;
        }
        break;
    case CriterionClass::Text: c.valid = true; break;
    }
    return c;
}

bool CompiledCriterion::needsDisplayText() const
{
    // Numbers and dates are compared by value unless the operator looks at text.
    return cls == CriterionClass::Text || op == CriterionOp::StartsWith || op == CriterionOp::Contains;
}

bool CompiledCriterion::holds(const QVariant& value, const QString& display) const
{
    if (cls == CriterionClass::Text) {
        switch (op) {
        case CriterionOp::Equal: return QString::compare(display, text, Qt::CaseInsensitive) == 0;
        case CriterionOp::StartsWith: return display.startsWith(text, Qt::CaseInsensitive);
        case CriterionOp::Contains: return upperAccents(display).contains(text);
        // Ordinal order of the characters, case-sensitive; a prefix comes first.
        case CriterionOp::AtLeast: return QString::compare(display, text, Qt::CaseSensitive) >= 0;
        case CriterionOp::AtMost: return QString::compare(display, text, Qt::CaseSensitive) <= 0;
        }
        return false;
    }
    // Numbers and dates: "Inicia com" and "Contem" look at the display text.
    if (op == CriterionOp::StartsWith)
        return display.trimmed().startsWith(text, Qt::CaseSensitive);
    if (op == CriterionOp::Contains)
        return display.contains(text, Qt::CaseSensitive);
    switch (cls) {
    // An empty value counts as 0, so an empty integer field passes "<= 5".
    case CriterionClass::Integer: return ordered<qint64>(op, value.isNull() ? 0 : value.toLongLong(), integer);
    case CriterionClass::Float: return ordered<double>(op, value.isNull() ? 0.0 : value.toDouble(), number);
    case CriterionClass::Date: {
        // A null or invalid date counts as day zero and sorts before every real date.
        const QDate d = value.isNull() || !value.toDate().isValid() ? kDayZero : value.toDate();
        return ordered<QDate>(op, d, date);
    }
    default: return false;
    }
}

bool CompiledCriterion::holdsNumber(double value) const
{
    // The value is truncated toward zero for integer fields: 2.9 becomes 2, so "= 2" holds for it.
    return cls == CriterionClass::Integer ? ordered<qint64>(op, qint64(value), integer)
                                          : ordered<double>(op, value, number);
}

CriteriaFilter::CriteriaFilter(CriteriaList& criteria, const Table& table) : criteria_(criteria), table_(table) {}

void CriteriaFilter::compile()
{
    // Removing an invalid entry changes the list; compile what remains.
    while (version_ != criteria_.version()) {
        // Entries follow the table's field order, not the list's; a field with no entry is
        // skipped.
        compiled_.clear();
        QStringList invalid;
        for (int i = 0; i < table_.fieldCount(); ++i) {
            const Field& f = table_.field(i);
            if (!criteria_.has(f.fieldName()))
                continue;
            CompiledCriterion c = compileCriterion(i, f.type(), criteria_.operatorOf(f.fieldName()),
                                                   criteria_.valueOf(f.fieldName()));
            if (c.valid)
                compiled_.push_back(std::move(c));
            else
                invalid << f.fieldName();
        }
        version_ = criteria_.version();
        for (const QString& name : invalid)
            criteria_.remove(name);
        // A verdict belongs to one compiled entry at one index, so the caches are reset on every
        // recompile.
        memos_.assign(compiled_.size(), {});
    }
}

const std::vector<CompiledCriterion>& CriteriaFilter::compiled()
{
    compile();
    return compiled_;
}

Table::FilterScope CriteriaFilter::scope() const
{
    Table::FilterScope out;
    if (criteria_.isEmpty()) {
        out.everyRow = true;
        return out;
    }
    out.allFields = false;
    bool allValid = true;
    for (int i = 0; i < table_.fieldCount(); ++i) {
        const Field& f = table_.field(i);
        if (!criteria_.has(f.fieldName()))
            continue;
        out.fields.push_back(i);
        const CompiledCriterion c = compileCriterion(i, f.type(), criteria_.operatorOf(f.fieldName()),
                                                     criteria_.valueOf(f.fieldName()));
        allValid = allValid && c.valid;
        if (c.valid)
            out.tests.push_back(testOf(c));
        // Only value comparisons on integer and number fields become store conditions; date and
        // text entries and the StartsWith and Contains operators are left to the tests.
        if (!c.valid || c.op == CriterionOp::StartsWith || c.op == CriterionOp::Contains)
            continue;
        StoreCondition sc;
        sc.field = i;
        sc.op = c.op == CriterionOp::Equal     ? StoreCondition::Op::Equal
                : c.op == CriterionOp::AtLeast ? StoreCondition::Op::AtLeast
                                               : StoreCondition::Op::AtMost;
        if (c.cls == CriterionClass::Integer)
            sc.value = qlonglong(c.integer);
        else if (c.cls == CriterionClass::Float)
            sc.value = c.number;
        else
            continue;
        out.where.push_back(sc);
    }
    // An entry that does not fit its field leaves the list when the
    // callback meets it: the callback decides then.
    if (!allValid)
        out.tests.clear();
    return out;
}

// One entry as a test of its field's value, exactly as the callback judges it.
Table::FieldTest CriteriaFilter::testOf(const CompiledCriterion& c) const
{
    Table::FieldTest t;
    t.field = c.field;
    const Table* table = &table_;
    // The test copies the compiled entry and keeps a pointer to the table, which must therefore
    // outlive it.
    t.value = [c, table](const QVariant& v) {
        return c.holds(v, c.needsDisplayText() ? table->displayText(c.field, v) : QString());
    };
    // The plain-number shortcut is offered only when no display text is needed, matching
    // holdsNumber's precondition.
    if (!c.needsDisplayText() && (c.cls == CriterionClass::Integer || c.cls == CriterionClass::Float))
        t.number = [c](double v) { return c.holdsNumber(v); };
    return t;
}

bool CriteriaFilter::operator()(const Record& r)
{
    // An empty list passes every record without compiling anything.
    if (criteria_.isEmpty())
        return true;
    compile();
    for (size_t i = 0; i < compiled_.size(); ++i) {
        const CompiledCriterion& c = compiled_[i];
        const QVariant& v = r.at(c.field);
        if (!c.needsDisplayText()) {
            if (!c.holds(v, QString()))
                return false;
            continue;
        }
        // A display text is costly and names, types and dates repeat: each
        // distinct text or date is judged once.
        Memo& memo = memos_[i];
        const int type = v.typeId();
        // Other value types that need display text are formatted on every call and never cached.
        if (type != QMetaType::QString && type != QMetaType::QDate) {
            if (!c.holds(v, table_.displayText(c.field, v)))
                return false;
            continue;
        }
        // When one criterion's caches together exceed kMemoLimit, both are emptied at once instead
        // of evicting single entries.
        if (memo.texts.size() + memo.dates.size() > kMemoLimit) {
            memo.texts.clear();
            memo.dates.clear();
        }
        bool passes = false;
        if (type == QMetaType::QString) {
            const QString text = v.toString();
            auto it = memo.texts.constFind(text);
            if (it == memo.texts.constEnd())
                it = memo.texts.insert(text, c.holds(v, table_.displayText(c.field, v)));
            passes = *it;
        } else {
            const QDate d = v.toDate();
            // An invalid date is keyed on the lowest qint64, which no real Julian day reaches.
            const qint64 day = d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min();
            auto it = memo.dates.constFind(day);
            if (it == memo.dates.constEnd())
                it = memo.dates.insert(day, c.holds(v, table_.displayText(c.field, v)));
            passes = *it;
        }
        if (!passes)
            return false;
    }
    return true;
}

void attachCriteriaFilter(Table& table, CriteriaList& criteria)
{
    // The shared filter lives as long as either callback; it holds the table and the criteria by
    // reference.
    auto filter = std::make_shared<CriteriaFilter>(criteria, table);
    table.setFilterFunc([filter](const Record& r) { return (*filter)(r); });
    table.setFilterScope([filter] { return filter->scope(); });
}

} // namespace zarnel
