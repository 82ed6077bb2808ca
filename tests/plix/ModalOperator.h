#pragma once
// Answers the real modal dialogs of a program running in this process, as a
// user would: it finds the active modal widget from a timer, checks it is
// the expected one, types into its field and clicks its button.
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zarnel::test {

struct ExpectedDialog {
    QString text;    // the message or the input box's prompt
    QString typed;   // text to type into an input box
    QString button;  // caption of the button to click ("OK", "&Sim", "&Não", "Cancelar")
};

class ModalOperator : public QObject {
    Q_OBJECT
public:
    explicit ModalOperator(QList<ExpectedDialog> script, QObject* parent = nullptr);

    bool done() const { return next_ == script_.size(); }
    // Every dialog that came, as "text -> button", and what went wrong.
    const QStringList& log() const { return log_; }
    const QStringList& problems() const { return problems_; }

private:
    void tick();

    QList<ExpectedDialog> script_;
    int next_ = 0;
    QTimer timer_;
    QStringList log_;
    QStringList problems_;
};

} // namespace zarnel::test
