/*
 * Finds a top-level window by object name, ignoring case, and can delete the one found.
 */
#include "FormScan.h"
#include <QApplication>
#include <QWidget>

namespace zarnel {

QWidget* findFormByName(const QString& name)
{
    const QWidgetList all = QApplication::topLevelWidgets();
    // Scanned from the end, so when several windows match, the last one listed wins.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if ((*it)->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

bool destroyFormByName(const QString& name)
{
    QWidget* w = findFormByName(name);
    if (!w)
        return false;
    delete w;
    return true;
}

} // namespace zarnel
