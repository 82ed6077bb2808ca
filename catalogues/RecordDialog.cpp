#include "RecordDialog.h"
#include "Fonts.h"
#include "UpperCaseValidator.h"
#include "WindowPlacement.h"
#include "common/Dialogs.h"
#include "common/WindowStacking.h"
#include "common/TextFormats.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include "data/WriteCheck.h"
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zarnel {

namespace {

constexpr int kLeft = 6;
constexpr int kGap = 3;
constexpr int kMaxClientHeight = 570;
constexpr int kScrolledClientHeight = 500;
const char* const kDateMaskProperty = "zarnelDateEdit";

// Labels of the fields that copy catalogue data into an evaluation.
bool offersSearch(const QString& labelName)
{
    const QString n = labelName.toLower();
    return n == QLatin1String("flavaliadon") || n == QLatin1String("flavaliadonome")
           || n == QLatin1String("flgrupotemporada") || n == QLatin1String("flgrupoobservacao");
}

void useWindowBackground(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    w->setPalette(p);
}

// Keeps a memo within the field's size; a memo has no length limit of its own.
void limitLength(QPlainTextEdit* memo, int maxLength)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString t = memo->toPlainText();
        if (maxLength > 0 && t.size() > maxLength) {
            memo->setPlainText(t.left(maxLength));
            memo->moveCursor(QTextCursor::End);
        }
    });
}

// The main window's font, whichever window opened the dialog: the outermost
// owner when that is the main window, else the application's font.
QFont mainWindowFont(const QWidget* opener)
{
    const QWidget* w = opener;
    while (w && w->parentWidget())
        w = w->parentWidget();
    return qobject_cast<const QMainWindow*>(w) ? w->font() : QApplication::font();
}

} // namespace

QString translatePostError(const QString& text)
{
    static const std::pair<QString, QString> phrases[] = {
        {QStringLiteral("Invalid value for field"), QStringLiteral("Valor inválido para o campo")},
        {QStringLiteral("Key violation"), QStringLiteral("Registro duplicado")},
    };
    QString out = text;
    for (const auto& [phrase, shown] : phrases) {
        const qsizetype at = out.indexOf(phrase);
        if (at >= 0)
            out.replace(at, phrase.size(), shown);
    }
    return out;
}

void ShowPostError(QWidget* parent, const QString& text)
{
    dialogs().showMessage(parent, translatePostError(text));
}

RecordDialog::RecordDialog(Table& table, const QString& caption, Kind kind, QWidget* parent)
    : QDialog(parent), table_(table), kind_(kind)
{
    // Insert: the new row's defaults (its next number) show in the edits.
    // Edit: on an empty table editing starts a new row, shown the same way.
    if (kind_ == Kind::Insert)
        table_.append();
    else
        table_.edit();
    build(caption);
}

RecordDialog::~RecordDialog()
{
    if (!resolved_) {
        try {
            table_.cancel();
        } catch (const DatasetError&) {
        }
    }
}

void RecordDialog::build(const QString& caption)
{
    setObjectName(QStringLiteral("RecordDialog"));
    setWindowTitle(caption);
    if (kind_ == Kind::Insert)
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(courierNewFont());
    resize(5, 5);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_);
    // Parented now, so labels are measured in the dialog's own font.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));

    const int wWidth = QFontMetrics(font()).horizontalAdvance(QLatin1Char('W'));
    const QFont mainFont = mainWindowFont(parentWidget());
    const int wHeight = QFontMetrics(mainFont).height();

    int y = 4;
    int clientWidth = 5;
    for (int i = 0; i < table_.fieldCount(); ++i) {
        Field& f = table_.field(i);
        if (!f.visible() || f.derived())
            continue;
        auto* label = new QLabel(content_);
        label->setObjectName(QStringLiteral("fl") + f.fieldName());
        QString text = f.displayLabel();
        if (offersSearch(label->objectName()))
            text += QStringLiteral(" (Pressione F3 para pesquisar)");
        label->setText(text);
        label->adjustSize();
        label->move(kLeft, y);
        y += label->height() + kGap;

        QWidget* edit = addEdit(f, y, wWidth, wHeight);
        clientWidth = std::max(clientWidth, edit->width() + 12);
        edit->installEventFilter(this);
        edits_ << edit;
    }

    const int buttonHeight = wHeight + 10;
    btins_ = new QPushButton(kind_ == Kind::Insert ? QStringLiteral("&Inserir") : QStringLiteral("&Alterar"), content_);
    btins_->setObjectName(QStringLiteral("btins"));
    btins_->setAutoDefault(false);
    btins_->setDefault(false);
    btins_->setGeometry(clientWidth - 76, y + 5, 70, buttonHeight);
    connect(btins_, &QPushButton::clicked, this, &RecordDialog::insertClicked);
    btcan_ = new QPushButton(QStringLiteral("&Cancelar"), content_);
    btcan_->setObjectName(QStringLiteral("btcan"));
    btcan_->setAutoDefault(false);
    btcan_->setGeometry(clientWidth - 145, y + 5, 70, buttonHeight);
    connect(btcan_, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {btins_, btcan_})
        b->installEventFilter(this);
    y += buttonHeight + 15;

    content_->resize(clientWidth, y);
    scroll_->setWidget(content_);
    scrolls_ = y >= kMaxClientHeight;
    client_ = QSize(clientWidth, scrolls_ ? kScrolledClientHeight : y);
    // A scrolling dialog is widened by its scroll bar, so no row is cut.
    const int barWidth = scrolls_ ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_) : 0;
    setFixedSize(client_.width() + barWidth, client_.height());
    centreOnScreen(this);

    for (QWidget* e : std::as_const(edits_)) {
        if (e->focusPolicy() & Qt::TabFocus) {
            e->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

QWidget* RecordDialog::addEdit(Field& f, int& y, int wWidth, int wHeight)
{
    const QString name = QStringLiteral("fe") + f.fieldName();
    const int width = (f.displayWidth() + 1) * wWidth;
    if (f.displayLabel() == QStringLiteral("Observação") && f.size() > 50) {
        auto* memo = new QPlainTextEdit(content_);
        memo->setObjectName(name);
        memo->setPlainText(f.asString());
        memo->setTabChangesFocus(true);
        limitLength(memo, f.size());
        useWindowBackground(memo);
        memo->setGeometry(kLeft, y, width, 4 * wHeight + 4);
        y += memo->height() + kGap;
        return memo;
    }
    auto* edit = new QLineEdit(content_);
    edit->setObjectName(name);
    useWindowBackground(edit);
    if (f.type() == FieldType::Date) {
        // Two digits, slash, two digits, slash, four digits, every digit
        // required; the edit starts empty even when the row has a date.
        // Qt's "9" is a required digit (what "0" means in the masks of the
        // record dialogs' original notation).
        edit->setInputMask(QStringLiteral("99/99/9999"));
        edit->setProperty(kDateMaskProperty, true);
        edit->setText(QString());
    } else {
        edit->setValidator(new UpperCaseValidator(edit));
        edit->setMaxLength(f.displayWidth());
        edit->setText(upperAccents(f.asString()));
    }
    if (f.type() == FieldType::AutoInc || f.calculated()) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus); // Tab skips it
    }
    edit->setGeometry(kLeft, y, width, wHeight + 4);
    y += edit->height() + kGap;
    return edit;
}

bool RecordDialog::isFieldEdit(QObject* o) const
{
    return edits_.contains(qobject_cast<QWidget*>(o));
}

QString RecordDialog::controlText(QWidget* control) const
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return upperAccents(memo->toPlainText());
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        return QString();
    // The masked text keeps its slashes and blanks: a blank date is no date.
    if (edit->property(kDateMaskProperty).toBool())
        return edit->displayText();
    return upperAccents(edit->text());
}

bool RecordDialog::FieldEditExit(QWidget* control)
{
    if (!control)
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly())
        return true;
    Field* f = table_.findField(control->objectName().mid(2));
    if (!f)
        return true;
    try {
        const QString text = controlText(control);
        auto* edit = qobject_cast<QLineEdit*>(control);
        // A date with a digit left out ("5 /3 /2001") is no date.
        if (edit && edit->property(kDateMaskProperty).toBool() && !edit->hasAcceptableInput())
            throw DatasetError(QStringLiteral("'%1' não é uma data válida").arg(text));
        f->setAsString(text);
        if (refused_ == control)
            refused_ = nullptr;
        return true;
    } catch (const DatasetError& e) {
        refuse(control, e.text());
        return false;
    }
}

void RecordDialog::refuse(QWidget* control, const QString& message)
{
    refused_ = control;
    refocusPending_ = true;
    dialogs().showMessage(this, message);
    // Back to the edit once the focus change that left it is over.
    QTimer::singleShot(0, this, [this, c = QPointer<QWidget>(control)] {
        if (c && !closing_)
            c->setFocus(Qt::OtherFocusReason);
        refocusPending_ = false;
    });
}

bool RecordDialog::fieldRulesHold()
{
    // A rule holds for the value a field has now, not only for typed ones:
    // a Sexo never entered is empty, which its rule refuses.
    for (QWidget* control : std::as_const(edits_)) {
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly())
            continue;
        Field* f = table_.findField(control->objectName().mid(2));
        if (!f || !f->onValidate)
            continue;
        try {
            f->onValidate(*f, f->value());
        } catch (const DatasetError& e) {
            refuse(control, e.text());
            return false;
        }
    }
    return true;
}

bool RecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && isFieldEdit(watched)) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box) is no exit.
        if (!closing_ && !refocusPending_ && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            FieldEditExit(static_cast<QWidget*>(watched));
    } else if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
               && (watched == btins_ || watched == btcan_)) {
        // The press that tried to leave a refused edit does not press the button.
        if (refused_ || refocusPending_)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::insertClicked()
{
    if (refused_ || refocusPending_)
        return;
    // A shortcut may confirm without leaving the edit: its value goes first.
    QWidget* focused = QApplication::focusWidget();
    if (edits_.contains(focused) && !FieldEditExit(focused))
        return;
    if (!fieldRulesHold())
        return;
    // A save bound to fail (the lab's server down, a role that only reads)
    // is not tried: a failed post would take what was typed with it.
    const WriteKind kind = table_.state() == DataState::Insert ? WriteKind::Insert : WriteKind::Update;
    if (const WriteRefusal refused = writeRefusal(table_.store(), table_.def().name, kind)) {
        dialogs().showMessage(this, QStringLiteral("O registro não foi gravado: %1. O que foi digitado continua na "
                                                   "janela para ser gravado depois.").arg(refused.text));
        return;
    }
    accept();
}

void RecordDialog::done(int result)
{
    closing_ = true;
    QDialog::done(result);
}

bool RecordDialog::run()
{
    resolved_ = true;
    keepAboveStayOnTopWindows(this);
    if (exec() == QDialog::Accepted) {
        try {
            table_.post();
            return true;
        } catch (const DatasetError& e) {
            try {
                table_.cancel();
            } catch (const DatasetError&) {
            }
            ShowPostError(parentWidget(), e.text());
            return false;
        }
    }
    table_.cancel();
    return false;
}

bool InsertRecord(QWidget* parent, Table& table, const QString& caption)
{
    RecordDialog dialog(table, caption, RecordDialog::Kind::Insert, parent);
    return dialog.run();
}

bool EditRecord(QWidget* parent, Table& table, const QString& caption)
{
    RecordDialog dialog(table, caption, RecordDialog::Kind::Edit, parent);
    return dialog.run();
}

} // namespace zarnel
