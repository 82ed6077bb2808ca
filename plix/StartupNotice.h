#pragma once
// The small window shown at once while plix waits for the capture service
// at start-up: what is awaited, and how much of the wait is left.
#include <QWidget>

class QProgressBar;

namespace zarnel {

class StartupNotice : public QWidget {
    Q_OBJECT
public:
    // waitMs: the length of the wait the bar counts down.
    explicit StartupNotice(int waitMs, QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("Aguardando o serviço de captura..."); }

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    QProgressBar* bar_ = nullptr;
    qint64 startedMs_ = 0;
    int timer_ = 0;
};

} // namespace zarnel
