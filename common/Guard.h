#pragma once
// The one guard every window handler goes through: any error ends in the
// standard error box (Portuguese, through the dialogs seam) and no exception
// leaves a handler. Handlers call guarded(); GuardedApplication catches what
// still escapes an event handler or a slot, so nothing ends the program.
#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace zarnel {

// The Portuguese text a user is shown for an exception: the suite's own
// errors carry it; anything else gets a plain sentence, never its internal
// English text.
QString userErrorText(const std::exception_ptr& e);

// What a program that cannot start shows for the exception being handled:
// its Portuguese text and that the program ends with nothing changed.
QString startRefusalText(const std::exception_ptr& e);

// Shows the standard error box for the exception being handled; call it from
// a catch block. parent: the window the handler belongs to (the active
// window when null).
void reportCurrentException(QWidget* parent) noexcept;

// Runs f; an exception shows the error box. Returns false when f failed.
template <class F>
bool guarded(QWidget* parent, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportCurrentException(parent);
        return false;
    }
}

// The application object of the suite's programs.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zarnel
