/*
 * Each dialog call is recorded as a DialogCall and answered from the queue of prepared answers,
 * then by fallback, else with an empty QVariant. Each method turns that answer into its own return
 * type, and an answer of the wrong type counts as a cancel. Building one passes it to
 * Dialogs::install, and destroying it passes null.
 */
#include "ScriptedDialogs.h"

namespace zarnel {

ScriptedDialogs::ScriptedDialogs() { Dialogs::install(this); }
ScriptedDialogs::~ScriptedDialogs() { Dialogs::install(nullptr); }

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const DialogCall& c : calls_)
        out << c.text;
    return out;
}

// The call is recorded before it is answered, so calls() and texts() list even calls that found no
// answer. An answerCancel entry is an empty QVariant that is taken from the queue like any other
// answer, so fallback never sees that call.
QVariant ScriptedDialogs::next(const DialogCall& c)
{
    calls_.append(c);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    if (fallback)
        return fallback(c);
    return QVariant();
}

MsgButton ScriptedDialogs::message(QWidget*, const QString& caption, const QString& text,
                                   MsgIcon icon, int buttons)
{
    DialogCall c{DialogCall::Message, caption, text, QString(), icon, buttons};
    const QVariant a = next(c);
    // A prepared button counts only if it is among the offered ones: answerButton(Yes) for
    // Ok|Cancel falls through and gives Ok.
    if (a.typeId() == QMetaType::Int && (buttons & a.toInt()))
        return MsgButton(a.toInt());
    // No usable answer: what Esc would give.
    if (buttons & Ok) return Ok;
    if (buttons & Cancel) return Cancel;
    return No;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption,
                                              const QString& prompt, const QString& defaultText)
{
    DialogCall c{DialogCall::Input, caption, prompt, defaultText, MsgIcon::None, 0};
    const QVariant a = next(c);
    // Only a string answer is typed text; a button answer or a cancel gives nullopt, as a
    // cancelled input would.
    if (a.typeId() == QMetaType::QString)
        return a.toString();
    return std::nullopt;
}

// The filter is neither recorded nor used.
QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& folder,
                                  const QString& proposedName, const QString&)
{
    DialogCall c{DialogCall::SaveFile, title, folder, proposedName, MsgIcon::None, 0};
    const QVariant a = next(c);
    return a.typeId() == QMetaType::QString ? a.toString() : QString();
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& folder,
                                  const QString&)
{
    DialogCall c{DialogCall::OpenFile, title, folder, QString(), MsgIcon::None, 0};
    const QVariant a = next(c);
    return a.typeId() == QMetaType::QString ? a.toString() : QString();
}

QString ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString& folder)
{
    DialogCall c{DialogCall::ChooseFolder, title, folder, QString(), MsgIcon::None, 0};
    const QVariant a = next(c);
    return a.typeId() == QMetaType::QString ? a.toString() : QString();
}

} // namespace zarnel
