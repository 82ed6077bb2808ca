/*
 * Builds the modal dialog that corrects one stored evaluation, which is maval's current row, put
 * in edit mode by editEvaluation before the dialog exists. The upper panel binds edits and a memo
 * to maval fields. The lower part shows the saval splits in a grid, maval's results in read-only
 * displays, and the reaction time read from saval's first row when its Sequencia is 0. Choosing an
 * athlete or a group copies that row into maval, and Confirmar commits every bound control and
 * posts. Every close goes through done, which drops unsaved typing and cancels the edit, and a
 * refused entry blocks the buttons while its typing is still pending.
 */
#include "EvaluationEditor.h"
#include "data/EvaluationCopies.h"
#include "FieldDisplay.h"
#include "Fonts.h"
#include "Picker.h"
#include "ReactionText.h"
#include "WindowPlacement.h"
#include "common/Dialogs.h"
#include "common/WindowStacking.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zarnel {

namespace {

// The constructor gives the dialog this fixed client size.
constexpr int kClientWidth = 612;
constexpr int kClientHeight = 547;
// Text colours for the result boxes: red for the maxima and the reaction time, blue for the
// minima, green for the means.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// A label above its control(s).
QWidget* cell(QWidget* parent, const QString& caption, std::initializer_list<QWidget*> controls)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* label = new QLabel(caption, box);
    v->addWidget(label);
    auto* h = new QHBoxLayout;
    h->setSpacing(2);
    // Controls without a fixed width share the row.
    for (QWidget* c : controls) {
        c->setParent(box);
        // A control gets stretch 1 only when it has no maximum width and is not a push button. The
        // fixed-width edits and the '?' choosers keep their size, and the rest share the room that
        // is left.
        h->addWidget(c, c->maximumWidth() == QWIDGETSIZE_MAX && !qobject_cast<QPushButton*>(c) ? 1 : 0);
    }
    v->addLayout(h);
    return box;
}

// A disabled group keeps the look of an enabled one: the results stay legible.
void keepEnabledLook(QWidget* w)
{
    // Copies every Active colour role into the Disabled group, so setEnabled(false) on the results
    // group changes what the user can do but not its colours.
    QPalette p = w->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
    }
    w->setPalette(p);
}

void setTextColour(QWidget* w, const QColor& c)
{
    // The colour is set in all three groups so it still shows while the results group is disabled.
    // The text is made bold as well.
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, c);
    w->setPalette(p);
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

} // namespace

// maval_ is a reference into tables, held for the dialog's whole life. The upper and lower parts
// are built first, then the bottom buttons, and FormCreate runs last, once reacao_ exists.
TForm8::TForm8(EvaluationTables& tables, SearchState& search, QWidget* parent)
    : QDialog(parent), tables_(tables), maval_(tables.maval()), search_(search)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Editar Avaliação"));
    setFont(courierNewFont(13));
    setFixedSize(kClientWidth, kClientHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    buildUpper();
    buildLower();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The loop adds Cancelar before Confirmar, so Cancelar sits on the left. Only Confirmar is the
    // default button, and Cancelar has autoDefault off, so Enter confirms even when Cancelar has
    // the focus.
    Button6 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setAutoDefault(false);
    Button5 = new QPushButton(QStringLiteral("Confirmar"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setDefault(true);
    for (QPushButton* b : {Button6, Button5}) {
        b->setMinimumWidth(100);
        // Through this filter, eventFilter can swallow presses on the button while a refusal is
        // pending; buttons_ lists every button watched this way.
        b->installEventFilter(this);
        buttons_ << b;
        bottom->addWidget(b);
    }
    connect(Button5, &QPushButton::clicked, this, &TForm8::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm8::Button6Click);
    column->addLayout(bottom);

    FormCreate();
}

// Creates an edit bound to one maval field and sends its errors to refused. A disabled edit only
// shows its field and is skipped by commitBoundControls.
QWidget* TForm8::boundEdit(const QString& field, bool enabled, bool upperCase)
{
    auto* e = new DBEdit(maval_, field, this);
    e->setObjectName(field);
    e->setUpperCase(upperCase);
    e->setEnabled(enabled);
    e->onError = [this, e](const QString& message) { refused(e, message); };
    return e;
}

// A narrow '?' button. It joins the event filter and buttons_, so it is blocked like Confirmar
// while a refusal is pending, and its autoDefault is off so Enter stays with Confirmar.
QPushButton* TForm8::chooser(const QString& name, void (TForm8::*slot)())
{
    auto* b = new QPushButton(QStringLiteral("?"), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFixedWidth(24);
    b->installEventFilter(this);
    buttons_ << b;
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

void TForm8::buildUpper()
{
    auto* upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Fixed widths are counted in digit widths plus 12 pixels of frame: 7 characters of 8 pixels
    // give 68 pixels.
    const int charW = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    auto fixed = [charW](QWidget* w, int chars) {
        w->setFixedWidth(chars * charW + 12);
        return w;
    };

    grid->addWidget(cell(upper, QStringLiteral("Avaliação"), {fixed(boundEdit("Avaliacao", false, false), 7)}), 0, 0);
    grid->addWidget(cell(upper, QStringLiteral("Avaliado"), {fixed(boundEdit("AvaliadoN", true, false), 7)}), 0, 1);
    grid->addWidget(cell(upper, QStringLiteral("Data"), {fixed(boundEdit("Data", true, false), 10)}), 0, 2);
    grid->addWidget(cell(upper, QStringLiteral("Protocolo"),
                         {fixed(boundEdit("ProtocoloN", true, false), 4), boundEdit("ProtocoloD", false, false)}),
                    0, 3);

    // Nome and Apelido share Button1Click, and Grupo and Temporada share Button2Click. Each '?'
    // picks a whole catalogue row, not one field.
    grid->addWidget(cell(upper, QStringLiteral("Nome"),
                         {boundEdit("AvaliadoNome", true, true), chooser(QStringLiteral("Button1"), &TForm8::Button1Click)}),
                    1, 0, 1, 3);
    grid->addWidget(cell(upper, QStringLiteral("Tipo"), {boundEdit("Tipo", false, true)}), 1, 3);

    grid->addWidget(cell(upper, QStringLiteral("Apelido"),
                         {boundEdit("AvaliadoApelido", true, true), chooser(QStringLiteral("Button3"), &TForm8::Button1Click)}),
                    2, 0, 1, 2);
    grid->addWidget(cell(upper, QStringLiteral("Kg"), {fixed(boundEdit("Avaliadopesokg", true, false), 7)}), 2, 2);
    grid->addWidget(cell(upper, QStringLiteral("Avaliador"), {boundEdit("Avaliador", false, false)}), 2, 3);

    grid->addWidget(cell(upper, QStringLiteral("Grupo"),
                         {boundEdit("GrupoTemporada", true, true), chooser(QStringLiteral("Button2"), &TForm8::Button2Click)}),
                    3, 0, 1, 3);
    grid->addWidget(cell(upper, QStringLiteral("Temporada"),
                         {boundEdit("GrupoObservacao", true, true), chooser(QStringLiteral("Button4"), &TForm8::Button2Click)}),
                    3, 3);

    // The memo is not upper-cased and reports its errors to refused like the edits do. Tab moves
    // the focus out of it instead of typing a tab.
    auto* memo = new DBMemo(maval_, QStringLiteral("Observacoes"), this);
    memo->setObjectName(QStringLiteral("Observacoes"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(3 * fontMetrics().height() + 10);
    memo->onError = [this, memo](const QString& message) { refused(memo, message); };
    grid->addWidget(cell(upper, QStringLiteral("Observação"), {memo}), 4, 0, 1, 4);
    // Only column 3 stretches, so the spare width goes to the column holding Protocolo, Tipo,
    // Avaliador and Temporada.
    grid->setColumnStretch(3, 1);

    // layout() is the QVBoxLayout made in the constructor, so buildUpper must run after it and
    // before buildLower to keep this panel on top.
    static_cast<QVBoxLayout*>(layout())->addWidget(upper);
}

void TForm8::buildLower()
{
    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);

    auto* samples = new QGroupBox(QStringLiteral("Amostras"), this);
    samples->setObjectName(QStringLiteral("GroupBox1"));
    auto* sv = new QVBoxLayout(samples);
    sv->setContentsMargins(4, 4, 4, 4);
    // The split grid reads saval directly. This dialog's only call on saval is first() in
    // FormCreate.
    DBGrid1 = new DBGrid(tables_.saval(), samples);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFont(courierNewFont(11));
    DBGrid1->setColumnNames({QStringLiteral("Sequencia"), QStringLiteral("Metros"), QStringLiteral("Milisegundos"),
                             QStringLiteral("Ms"), QStringLiteral("Kmh"), QStringLiteral("Aceleracao")});
    // Six narrow columns share the box's width.
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sv->addWidget(DBGrid1);
    lower->addWidget(samples, 1);

    auto* results = new QGroupBox(QStringLiteral("Resultados"), this);
    results->setObjectName(QStringLiteral("Resultados"));
    results->setFont(courierNewFont(11));
    keepEnabledLook(results);
    auto* rg = new QGridLayout(results);
    rg->setContentsMargins(4, 4, 4, 4);
    rg->setHorizontalSpacing(6);
    rg->setVerticalSpacing(2);
    // Each result box is ten digit widths plus 10 pixels wide, measured in the group's 11-point
    // font rather than the dialog's 13-point one.
    const int boxWidth = 10 * QFontMetrics(results->font()).horizontalAdvance(QLatin1Char('0')) + 10;
    struct Result {
        const char* label;
        const char* field; // empty: the reaction-time box
        QColor colour;
    };
    // The entry with an empty field is the reaction-time box, which is not bound to maval and is
    // filled by FormCreate. An entry with no colour keeps the default text colour.
    const Result all[] = {
        {"N Corridas", "Qtdcorridas", {}},       {"Intervalos", "Npontos", {}},
        {"T.Reação(ms)", "", kRed},             {"Dist.Total", "Distanciatotal", {}},
        {"Tempo Total", "Tempototal", {}},       {"%Fadiga", "fadiga", {}},
        {"M/S Max", "Velocidademaxima", kRed},   {"Km/H Max", "Kmhmax", kRed},
        {"M/S² Max", "Aceleracaomaxima", kRed},  {"M/S Min", "Velocidademinima", kBlue},
        {"Km/H Min", "kmhmin", kBlue},           {"M/S² Min", "Aceleracaominima", kBlue},
        {"M/S Med", "Velocidademedia", kGreen},  {"Km/H Med", "kmhmed", kGreen},
        {"M/S² Med", "Aceleracaomedia", kGreen},
    };
    int i = 0;
    for (const Result& r : all) {
        QLineEdit* box = nullptr;
        if (*r.field) {
            box = new FieldDisplay(maval_, QString::fromLatin1(r.field), results);
        } else {
            reacao_ = new QLineEdit(results);
            reacao_->setObjectName(QStringLiteral("reacao"));
            reacao_->setReadOnly(true);
            box = reacao_;
        }
        box->setFixedWidth(boxWidth);
        if (r.colour.isValid())
            setTextColour(box, r.colour);
        // Three boxes to a row: entry i goes to row i / 3 and column i % 3. The 15 entries fill
        // five rows, and the seventh (i = 6, M/S Max) opens row 2.
        rg->addWidget(cell(results, QString::fromUtf8(r.label), {box}), i / 3, i % 3);
        ++i;
    }
    // Disabling the group makes every display read-only to the user, and keepEnabledLook keeps
    // them legible.
    results->setEnabled(false);
    lower->addWidget(results, 0);

    static_cast<QVBoxLayout*>(layout())->addLayout(lower, 1);
}

void TForm8::FormCreate()
{
    // The dialog goes to the top-left corner of its screen. When no screen is found it keeps its
    // default position.
    if (const QScreen* s = screenFor(this))
        move(s->geometry().topLeft());
    // reacao_ stays empty unless saval's first row has Sequencia 0. An empty saval or any other
    // first row shows no reaction time.
    reacao_->clear();
    Table& saval = tables_.saval();
    try {
        saval.first();
        if (!saval.isEmpty() && saval.fieldByName(QStringLiteral("Sequencia")).asInteger() == 0) {
            const QString ms = saval.fieldByName(QStringLiteral("Milisegundos")).asString();
            // Measured in the window's font, as the spreadsheet measures in its own.
            reacao_->setText(padReactionText(ms, fontMetrics(), reacao_->width()));
        }
    } catch (const DatasetError&) {
        // The reaction time is only shown; nothing to report.
    }
}

void TForm8::refused(QWidget* control, const QString& message)
{
    // A message box taking the focus makes the edit commit again: one message.
    if (showingRefusal_)
        return;
    showingRefusal_ = true;
    // refused_ remembers the control so that refusalPending can test it later. The focus goes back
    // on a zero-delay timer, after the box has closed, and the QPointer skips that step if the
    // control was deleted in the meantime.
    refused_ = control;
    dialogs().showError(this, message);
    showingRefusal_ = false;
    QTimer::singleShot(0, this, [c = QPointer<QWidget>(control)] {
        if (c)
            c->setFocus(Qt::OtherFocusReason);
    });
}

// A refusal counts as pending only while the refused control's modified flag is still set. A
// control that is gone reads as null and gives false.
bool TForm8::refusalPending() const
{
    if (!refused_)
        return false;
    if (auto* e = qobject_cast<DBEdit*>(refused_.data()))
        return e->isModified();
    if (auto* m = qobject_cast<DBMemo*>(refused_.data()))
        return m->document()->isModified();
    return false;
}

// Commits every enabled DBEdit, then every DBMemo, and stops at the first one that fails, so maval
// is never posted after a commit has failed.
bool TForm8::commitBoundControls()
{
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e->isEnabled() && !e->commit())
            return false;
    for (DBMemo* m : findChildren<DBMemo*>())
        if (!m->commit())
            return false;
    return true;
}

// After a copy from a picker, each control reads its field from maval again, so the copied values
// replace what was shown.
void TForm8::reloadBoundControls()
{
    for (DBEdit* e : findChildren<DBEdit*>())
        e->reload();
    for (DBMemo* m : findChildren<DBMemo*>())
        m->reload();
}

// Clears every control's modified flag, so nothing typed counts as pending afterwards.
void TForm8::discardTyping()
{
    for (DBEdit* e : findChildren<DBEdit*>())
        e->setModified(false);
    for (DBMemo* m : findChildren<DBMemo*>())
        m->document()->setModified(false);
}

// maval is left untouched when the picker is cancelled or the athletes table is empty. The
// controls are reloaded even after an error, so they show whatever the row now holds, and
// athleteChosen_ is set only when the copy succeeds.
void TForm8::Button1Click()
{
    Table& athletes = tables_.avaliados();
    if (!chooseFromPicker(TForm6::List::Athletes, tables_.grupos(), athletes, search_, this) || athletes.isEmpty())
        return;
    try {
        maval_.edit();
        // The same copy as recording a test makes (the remark included).
        copyAthleteInto(maval_, athletes);
        athleteChosen_ = true;
    } catch (const DatasetError& e) {
        dialogs().showError(this, e.text());
    }
    reloadBoundControls();
}

// Works like Button1Click but over the groups table, and sets no flag.
void TForm8::Button2Click()
{
    Table& groups = tables_.grupos();
    if (!chooseFromPicker(TForm6::List::Groups, groups, tables_.avaliados(), search_, this) || groups.isEmpty())
        return;
    try {
        maval_.edit();
        // As when a test is recorded: the number goes with its texts.
        copyGroupInto(maval_, groups);
    } catch (const DatasetError& e) {
        dialogs().showError(this, e.text());
    }
    reloadBoundControls();
}

void TForm8::Button5Click()
{
    // When a commit fails, the dialog stays open with the refusal already shown.
    if (!commitBoundControls())
        return;
    try {
        // The stored age follows at the post (the table rule), from the
        // chosen athlete when one was chosen.
        maval_.post();
    } catch (const RowGoneError& e) {
        // Nothing left to correct: the evaluation is gone.
        dialogs().showMessage(this, e.userText());
        // The row no longer exists, so the dialog closes as rejected, and done still cancels.
        reject();
        return;
    } catch (const DatasetError& e) {
        // The row stays in edit mode: the user may correct it or cancel.
        dialogs().showMessage(this, e.text());
        return;
    }
    accept();
}

void TForm8::Button6Click()
{
    reject();
}

void TForm8::done(int result)
{
    // Whatever is still typed in an edit is not committed by the closing.
    discardTyping();
    // Clearing refused_ keeps refusalPending false while the dialog closes.
    refused_ = nullptr;
    try {
        // Every close comes through done: Confirmar's accept, Cancelar's reject and the title-bar
        // close. So typing is dropped and maval's edit is cancelled each time.
        maval_.cancel();
    } catch (...) {
        // FormCloseQuery ignores any error of the cancel.
    }
    QDialog::done(result);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event)
{
    // Presses and double-clicks on any button in buttons_ are swallowed while a refusal is
    // pending. Every other event goes on to QDialog.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && buttons_.contains(qobject_cast<QPushButton*>(watched)) && refusalPending())
        return true; // the press that tried to leave a refused edit presses nothing
    return QDialog::eventFilter(watched, event);
}

bool editEvaluation(EvaluationTables& tables, SearchState& search, QWidget* parent)
{
    // No evaluation to correct: editing an empty table would start a new row.
    if (tables.maval().state() == DataState::Browse && tables.maval().isEmpty())
        return false;
    // maval must be in edit mode before the dialog is built, because every bound control works on
    // its current row.
    tables.maval().edit();
    TForm8 editor(tables, search, parent);
    keepAboveStayOnTopWindows(&editor);
    // True only when Button5Click accepted after a successful post.
    return editor.exec() == QDialog::Accepted;
}

} // namespace zarnel
