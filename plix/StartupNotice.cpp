/*
 * Builds a frameless light-yellow splash window holding the program icon, the title, the waiting
 * text and a thin progress bar. The window is at least 380 pixels wide and is centred on the
 * primary screen's available area. A 100 ms timer then sets the bar to the milliseconds elapsed
 * since construction, capped at the bar's maximum, so the bar fills over the wait.
 */
#include "StartupNotice.h"
#include "ToolbarIcons.h"
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace zarnel {

StartupNotice::StartupNotice(int waitMs, QWidget* parent)
    // A splash window: no title bar to close it by, placed above the desktop
    // while nothing else of plix is on screen.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("startupNotice"));
    setWindowTitle(QStringLiteral("Zarnel - Cronometragem"));
    setWindowIcon(toolbarIcon(ToolbarPicture::Program));
    // The window is shown without taking focus, so it does not pull activation away from another
    // window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 191)); // the main window's light yellow
    setPalette(pal);
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* icon = new QLabel(frame);
    icon->setPixmap(toolbarIcon(ToolbarPicture::Program).pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Zarnel - Cronometragem"), frame);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    title->setFont(big);
    auto* text = new QLabel(StartupNotice::text(), frame);
    text->setObjectName(QStringLiteral("aguardando"));
    bar_ = new QProgressBar(frame);
    // max with 1 keeps a zero wait from giving an empty range: with waitMs 0 the range is 0 to 1,
    // and the first tick fills the bar.
    bar_->setRange(0, std::max(1, waitMs));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);

    auto* words = new QVBoxLayout;
    words->addWidget(title);
    words->addWidget(text);
    words->addWidget(bar_);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 14, 20, 14);
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(words, 1);

    // The width is raised to 380 when the layout's hint is narrower, and the height comes from the
    // layout.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    timer_ = startTimer(100);
}

void StartupNotice::timerEvent(QTimerEvent* e)
{
    // Timers other than the bar's go to the base class.
    if (e->timerId() != timer_)
        return QWidget::timerEvent(e);
    // For example, 2500 ms into a 5000 ms wait the bar is half full. The timer keeps running once
    // the bar is full.
    bar_->setValue(int(std::min<qint64>(bar_->maximum(), QDateTime::currentMSecsSinceEpoch() - startedMs_)));
}

} // namespace zarnel
