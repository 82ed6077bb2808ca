#pragma once
// One field of a table held in memory in key order, as the table converts
// the stored values. Integer and number fields keep a number per row and
// whether it is empty; text and date fields keep each distinct value once
// and a code per row (names, types and dates repeat: a million rows of a
// text field take 4 MB and its few thousand values). Filled by a column
// pass (see ColumnPass.h).
#include "FieldDef.h"
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>

namespace zarnel {

class HeldColumn {
public:
    enum class Kind { Integer, Number, Values };
    explicit HeldColumn(Kind kind = Kind::Number) : kind_(kind) {}
    static HeldColumn forField(const FieldDef& f)
    {
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::AutoInc: return HeldColumn(Kind::Integer);
        case FieldType::Number: return HeldColumn(Kind::Number);
        default: return HeldColumn(Kind::Values);
        }
    }

    QVariant at(size_t row) const
    {
        if (kind_ == Kind::Values)
            return distinct_[codes_[row]];
        if (empty_[row])
            return QVariant();
        return kind_ == Kind::Integer ? QVariant(int(values_[row])) : QVariant(values_[row]);
    }
    // The value as a number, an empty one 0: what at(row).toDouble() gives.
    double number(size_t row) const
    {
        return kind_ == Kind::Values ? distinct_[codes_[row]].toDouble() : values_[row];
    }
    size_t size() const { return kind_ == Kind::Values ? codes_.size() : values_.size(); }
    Kind kind() const { return kind_; }
    // Distinct values of a text or date column, the empty one included.
    size_t distinctCount() const { return distinct_.size(); }

    void reserve(size_t n)
    {
        if (kind_ == Kind::Values) {
            codes_.reserve(n);
            return;
        }
        values_.reserve(n);
        empty_.reserve(n);
    }
    // Integer and number columns.
    void append(double v, bool empty)
    {
        values_.push_back(empty ? 0.0 : v);
        empty_.push_back(empty);
    }
    // Text and date columns: a value met for the first time gets a code
    // (0 is the empty value); each row then takes a code.
    quint32 addDistinct(const QVariant& v)
    {
        if (v.isNull())
            return 0;
        distinct_.push_back(v);
        return quint32(distinct_.size() - 1);
    }
    void appendCode(quint32 code) { codes_.push_back(code); }

    // Clears keep[row] for each row whose value fails the test. A text or
    // date column asks value() once per distinct value; an integer or
    // number column asks number() (the value as number(row) gives it) when
    // there is one, else value() with the row's value.
    void narrow(const std::function<bool(const QVariant&)>& value, const std::function<bool(double)>& number,
                std::vector<char>& keep) const
    {
        const size_t n = std::min(keep.size(), size());
        if (kind_ == Kind::Values) {
            std::vector<char> verdict(distinct_.size());
            for (size_t d = 0; d < distinct_.size(); ++d)
                verdict[d] = value(distinct_[d]) ? 1 : 0;
            for (size_t row = 0; row < n; ++row)
                keep[row] &= verdict[codes_[row]];
            return;
        }
        for (size_t row = 0; row < n; ++row)
            if (keep[row] && !(number ? number(values_[row]) : value(at(row))))
                keep[row] = 0;
    }

private:
    Kind kind_;
    std::vector<double> values_;
    std::vector<bool> empty_;
    std::vector<quint32> codes_;
    std::vector<QVariant> distinct_{QVariant()};
};

} // namespace zarnel
