#pragma once
// One catalogue of the store (groups or athletes), read-only, with a word
// search: every word typed must appear in a row's text, without regard to
// case or accents. The current row is the choice.
#include "StoreCatalogue.h"
#include <QWidget>

class QLineEdit;
class QListWidget;
class QLabel;

namespace zarnel::service {

class CataloguePicker : public QWidget {
    Q_OBJECT
public:
    explicit CataloguePicker(const QString& title, QWidget* parent = nullptr);

    // Replaces the rows, keeping the choice.
    void setEntries(const QList<CatalogueEntry>& entries);
    // The chosen number (-1: none).
    int chosen() const { return chosen_; }
    void choose(int number);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

    // Row text folded for the search: upper case, no accents.
    static QString folded(const QString& text);

signals:
    void chosenChanged(int number);

private:
    void rebuild();
    void applyFilter();

    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QList<CatalogueEntry> entries_;
    int chosen_ = -1;
    bool rebuilding_ = false;
};

} // namespace zarnel::service
