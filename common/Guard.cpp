/*
 * Turns any exception into the suite's Portuguese error box. userErrorText picks the text by
 * exception type, reportCurrentException shows it through the dialogs seam, and GuardedApplication
 * sends every exception escaping event dispatch there.
 */
#include "Guard.h"
#include "Dialogs.h"
#include "Error.h"
#include <QWidget>
#include <new>

namespace zarnel {

QString userErrorText(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Error& err) {
        const QString t = err.userText();
        // A suite error with a blank user text falls through to the generic sentence below.
        if (!t.trimmed().isEmpty())
            return t;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Memória insuficiente: a operação não foi concluída.");
    } catch (const std::exception& other) {
        // The text is for the developer, not for the coach.
        qWarning("erro interno: %s", other.what());
    } catch (...) {
    }
    return QStringLiteral("Ocorreu um erro inesperado: a operação não foi concluída.");
}

QString startRefusalText(const std::exception_ptr& e)
{
    return userErrorText(e) + QStringLiteral("\nO programa será encerrado; nenhum dado foi alterado.");
}

void reportCurrentException(QWidget* parent) noexcept
{
    // An error inside the error box's own loop is not reported on top of it.
    static int depth = 0;
    // The counter is static and shared, so a report nested inside an open error box is dropped.
    if (depth > 0)
        return;
    ++depth;
    try {
        const QString text = userErrorText(std::current_exception());
        QWidget* owner = parent ? parent : QApplication::activeWindow();
        dialogs().showError(owner, text);
    } catch (...) {
    }
    --depth;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QWidget* w = receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() : nullptr;
        reportCurrentException(w);
        // The event is then treated as not handled.
        return false;
    }
}

} // namespace zarnel
