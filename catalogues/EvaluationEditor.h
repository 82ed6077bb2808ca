#pragma once
// "Editar Avaliação": corrects the descriptive data of the current
// evaluation in place (maval in edit mode), with its splits and results
// shown read-only. The caller recomputes what it needs afterwards.
#include "SearchState.h"
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace zarnel {

class EvaluationTables;
class Table;
class DBGrid;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    TForm8(EvaluationTables& tables, SearchState& search, QWidget* parent = nullptr);

    QLineEdit* reacao() const { return reacao_; }
    DBGrid* splitsGrid() const { return DBGrid1; }
    bool athleteChosen() const { return athleteChosen_; }

    void Button1Click(); // "?" beside "Nome" / "Apelido": choose the athlete
    void Button2Click(); // "?" beside "Grupo" / "Temporada": choose the group
    void Button5Click(); // "Confirmar"
    void Button6Click(); // "Cancelar"

protected:
    void done(int result) override; // FormCloseQuery: every way out but a post cancels
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildUpper();
    void buildLower();
    QWidget* boundEdit(const QString& field, bool enabled, bool upperCase);
    QPushButton* chooser(const QString& name, void (TForm8::*slot)());
    void refused(QWidget* control, const QString& message);
    bool refusalPending() const;
    bool commitBoundControls();
    void reloadBoundControls();
    void discardTyping();

    EvaluationTables& tables_;
    Table& maval_;
    SearchState& search_;
    QLineEdit* reacao_ = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QList<QPushButton*> buttons_;
    bool athleteChosen_ = false;
    bool showingRefusal_ = false;
    QPointer<QWidget> refused_;
};

// Opens the editor modally on maval's current row (putting it in edit mode
// when it is not) and frees it. True when the user confirmed and the row
// was posted; false at once when there is no evaluation.
bool editEvaluation(EvaluationTables& tables, SearchState& search, QWidget* parent);

} // namespace zarnel
