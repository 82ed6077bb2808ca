#pragma once
// The grids' row indicator: the narrow column left of the rows marks the
// current row with a small black triangle, as the coaches know it.
#include <QHeaderView>

namespace zarnel {

class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicator(QWidget* parent = nullptr);

    // The row marked (-1: none).
    int markedRow() const { return row_; }
    void setMarkedRow(int row);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int row_ = -1;
};

} // namespace zarnel
