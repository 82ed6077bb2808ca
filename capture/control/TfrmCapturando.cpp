/*
 * Implements the progress tool window: a bold label naming the test being processed, a single-shot
 * timer that hides it 30 seconds after the latest showTest, and centring on the main window at its
 * first show only.
 */
#include "TfrmCapturando.h"
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zarnel {

namespace {
const QColor LightYellow(255, 255, 191); // 12582911
}

TfrmCapturando::TfrmCapturando(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCapturando"));
    setWindowTitle(QStringLiteral("Capturando..."));
    // A new message must not take the keyboard from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(ClientWidth, ClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, LightYellow);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    cpCapturando = new QLabel(QStringLiteral("Processando Teste:"), this);
    cpCapturando->setObjectName(QStringLiteral("cpCapturando"));
    cpCapturando->setAlignment(Qt::AlignCenter);
    QFont f = cpCapturando->font();
    f.setBold(true);
    cpCapturando->setFont(f);
    QPalette lp = cpCapturando->palette();
    lp.setColor(QPalette::Window, Qt::white);
    lp.setColor(QPalette::WindowText, Qt::black);
    cpCapturando->setPalette(lp);
    cpCapturando->setAutoFillBackground(true);
    layout->addWidget(cpCapturando);

    tmHide = new QTimer(this);
    tmHide->setObjectName(QStringLiteral("tmHide"));
    tmHide->setInterval(HideAfterMs);
    tmHide->setSingleShot(true);
    connect(tmHide, &QTimer::timeout, this, &TfrmCapturando::tmHideTimer);
}

void TfrmCapturando::showTest(int testNumber)
{
    // Stopping before the restart makes the 30 seconds count from the latest message, not the
    // first.
    tmHide->stop();
    cpCapturando->setText(QStringLiteral("Processando Teste: ") + QString::number(testNumber));
    show();
    tmHide->start();
}

void TfrmCapturando::tmHideTimer()
{
    hide();
    tmHide->stop();
}

void TfrmCapturando::showEvent(QShowEvent* e)
{
    // Centred at the first show only; later shows keep wherever the window was moved.
    if (!placed_)
        centreOnMainWindow();
    QWidget::showEvent(e);
}

void TfrmCapturando::centreOnMainWindow()
{
    // Set even without a parent, so a parentless window is never placed.
    placed_ = true;
    const QWidget* main = parentWidget();
    if (!main)
        return;
    const QRect m = main->frameGeometry();
    // Example: a main frame centred at (500, 400) with this 230 × 75 window moves it to (385,
    // 363).
    move(m.center() - QPoint(width() / 2, height() / 2));
}

} // namespace zarnel
