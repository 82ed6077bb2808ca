#pragma once
// Dialogs for tests: answers come from a prepared queue and every call is
// recorded, so a test can assert the exact texts and their order.
#include "Dialogs.h"
#include <QList>
#include <QVariant>
#include <functional>

namespace zarnel {

struct DialogCall {
    enum Kind { Message, Input, SaveFile, OpenFile, ChooseFolder } kind = Message;
    QString caption;
    QString text;        // message text or input prompt
    QString defaultText; // input default / proposed file name
    MsgIcon icon = MsgIcon::None;
    int buttons = 0;
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();  // installs itself
    ~ScriptedDialogs() override; // restores the real dialogs

    // Answers, taken in order by any kind of call.
    void answerButton(MsgButton b) { answers_.append(QVariant(int(b))); }
    void answerText(const QString& s) { answers_.append(QVariant(s)); }
    void answerCancel() { answers_.append(QVariant()); }
    // Called for every call when no prepared answer is left; may answer it.
    std::function<QVariant(const DialogCall&)> fallback;

    const QList<DialogCall>& calls() const { return calls_; }
    QStringList texts() const;   // the text of every call, in order
    void clear() { calls_.clear(); answers_.clear(); }
    int pendingAnswers() const { return int(answers_.size()); }

    MsgButton message(QWidget* parent, const QString& caption, const QString& text,
                      MsgIcon icon, int buttons) override;
    std::optional<QString> input(QWidget* parent, const QString& caption,
                                 const QString& prompt, const QString& defaultText) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& proposedName, const QString& filter) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override;

private:
    QVariant next(const DialogCall& c);
    QList<DialogCall> calls_;
    QList<QVariant> answers_;
};

} // namespace zarnel
