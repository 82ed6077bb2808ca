#pragma once
// The client area of the main window: a panel with a 10-pixel border
// holding a white panel with the logo, centred and scaled proportionally.
#include <QImage>
#include <QWidget>

namespace zarnel {

class LogoPanel : public QWidget {
    Q_OBJECT
public:
    explicit LogoPanel(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Where the picture goes inside the white panel of the given size.
    static QRect pictureRect(const QSize& picture, const QRect& area);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QImage scaled_;
};

} // namespace zarnel
