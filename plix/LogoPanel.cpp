/*
 * Paints a window-coloured frame Border pixels wide around a white rectangle, with the picture
 * centred inside it at the largest size that keeps its aspect ratio. setPicture drops the cached
 * scaled copy, so the next paint rescales.
 */
#include "LogoPanel.h"
#include <QPainter>

namespace zarnel {

namespace {
constexpr int Border = 10;
}

LogoPanel::LogoPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    // Every paint fills the whole rect, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LogoPanel::setPicture(const QImage& picture)
{
    picture_ = picture;
    scaled_ = QImage();
    update();
}

QRect LogoPanel::pictureRect(const QSize& picture, const QRect& area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSize s = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // Centres by halving the slack: a 200×100 picture in a 100×100 area scales to 100×50 and sits
    // 25 pixels down.
    return QRect(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2,
                 s.width(), s.height());
}

void LogoPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect white = rect().adjusted(Border, Border, -Border, -Border);
    p.fillRect(white, Qt::white);
    const QRect at = pictureRect(picture_.size(), white);
    if (at.isEmpty())
        return;
    // Scale once per size, smoothly; repaints then only copy.
    if (scaled_.size() != at.size())
        scaled_ = picture_.scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawImage(at.topLeft(), scaled_);
}

} // namespace zarnel
