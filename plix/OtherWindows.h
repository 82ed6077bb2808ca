#pragma once
// Minimising plix hides its other windows; restoring brings them back,
// together with the capture windows hidden meanwhile (the progress window
// after its timer, a picker closed with its close box).
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace zarnel {

class OtherWindows {
public:
    // mainWindow stays as it is; extra() names windows to show on restore
    // even when they were hidden before the minimise.
    OtherWindows(QWidget* mainWindow, std::function<QList<QWidget*>()> extra)
        : main_(mainWindow), extra_(std::move(extra)) {}

    void minimised();
    void restored();

private:
    QWidget* main_;
    std::function<QList<QWidget*>()> extra_;
    QList<QPointer<QWidget>> hidden_;
};

} // namespace zarnel
