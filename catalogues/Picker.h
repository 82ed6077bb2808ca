#pragma once
// The group and athlete picker "F3 - Pesquisa / F4 - Próximo)": the groups
// and athletes of the catalogues with a word search. During a capture period
// it stays open beside the other windows as "concap"; the evaluation editor
// shows it modally, with one of the two lists, to choose from.
#include "SearchState.h"
#include <QDialog>

class QGroupBox;
class QPushButton;
class QKeyEvent;

namespace zarnel {

class Table;
class DBGrid;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    enum class List { Groups, Athletes };

    TForm6(Table& grupos, Table& avaliados, SearchState& search, QWidget* parent = nullptr);

    // The capture period's arrangement: groups at the top (225 pixels), the
    // athletes below, no "Retorna"/"Seleciona" strips.
    void arrangeForCapture();
    // The chooser's arrangement: only one list, filling the window between
    // the two strips.
    void arrangeForChoice(List list);

    DBGrid* groupsGrid() const { return DBGrid1; }
    DBGrid* athletesGrid() const { return DBGrid2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool DBGrid1KeyDown(Table& table, QKeyEvent* e);
    QWidget* makeStrip(const QString& name, const QString& cancelName, const QString& okName);

    Table& grupos_;
    Table& avaliados_;
    SearchState& search_;
    QGroupBox* gruposBox_ = nullptr;
    QGroupBox* avaliadosBox_ = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel4 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
};

// Name of the capture period's picker window.
inline constexpr const char* kCapturePickerName = "concap";

// The capture start: creates the picker as "concap" (owned by owner; the
// capture stop deletes it), shows it without modality with its top at
// (screen height - its height) / 2 and its right edge on the screen's edge.
TForm6* openCapturePicker(Table& grupos, Table& avaliados, SearchState& search, QWidget* owner);
// The window named "concap" (ignoring case), if any.
QWidget* findCapturePicker();

// Shows a new picker modally with only the list asked for, exactly over
// "concap" when that exists. True when the user chose ("Seleciona", Enter,
// the bottom strip): the listed table then stands on the choice.
bool chooseFromPicker(TForm6::List list, Table& grupos, Table& avaliados, SearchState& search,
                      QWidget* parent);

} // namespace zarnel
