#pragma once
// One integer or number field of a table, held in memory in key order: a
// value per row and whether it is empty, as the table converts the stored
// value. Filled by a column pass (see ColumnPass.h).
#include <QVariant>
#include <vector>

namespace zarnel {

class HeldColumn {
public:
    explicit HeldColumn(bool integer = false) : integer_(integer) {}

    QVariant at(size_t row) const
    {
        if (empty_[row])
            return QVariant();
        return integer_ ? QVariant(int(values_[row])) : QVariant(values_[row]);
    }
    // The value as a number, an empty one 0: what at(row).toDouble() gives.
    double number(size_t row) const { return values_[row]; }
    size_t size() const { return values_.size(); }
    bool integer() const { return integer_; }

    void reserve(size_t n)
    {
        values_.reserve(n);
        empty_.reserve(n);
    }
    void append(double v, bool empty)
    {
        values_.push_back(empty ? 0.0 : v);
        empty_.push_back(empty);
    }

private:
    std::vector<double> values_;
    std::vector<bool> empty_;
    bool integer_ = false;
};

} // namespace zarnel
