#pragma once
// Tsellis, "Seleção de Campos e Classificação para Lista": the columns of a
// list (ticked in dai, ordered with Control+arrows) and its sort keys (cla),
// with a preview of the query's rows.
#include "ListQuery.h"
#include <QDialog>
#include <functional>

class QAbstractItemModel;
class QGroupBox;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTableView;

namespace zarnel {

class Tsellis : public QDialog {
    Q_OBJECT
public:
    // fields: the work table's fields in field order (label and name).
    explicit Tsellis(const QList<ListItem>& fields, QWidget* parent = nullptr);
    ~Tsellis() override;

    QListWidget* dai() const { return dai_; }
    QListWidget* cla() const { return cla_; }
    QPushButton* selectAllButton() const { return Button2; }
    QPushButton* proceedButton() const { return Button1; }
    QTableView* preview() const { return DBGrid1; }

    // The items as they stand (order and ticks).
    QList<ListItem> columns() const;
    QList<ListItem> sortKeys() const;
    const QString& queryText() const { return query_; }

    // Runs the query text ("" = close the query); returns the model the
    // preview shows, or nullptr. Set by the owner.
    std::function<QAbstractItemModel*(const QString& queryText)> runQuery;

    // daiClickCheck: fromDai rebuilds cla from the ticked columns.
    void daiClickCheck(bool fromDai);
    void Button2Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Preview columns as wide as their fields' display widths.
    void fitPreviewColumns();
    bool claKeyDown(QListWidget* list, QKeyEvent* e);
    static QList<ListItem> itemsOf(const QListWidget* list);
    void addItem(QListWidget* list, const ListItem& item);

    QTableView* DBGrid1 = nullptr;
    QListWidget* dai_ = nullptr;
    QListWidget* cla_ = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QString query_;
    bool updating_ = false;
};

} // namespace zarnel
