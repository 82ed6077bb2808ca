#include "Translations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace zarnel {

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool installQtPortuguese(QCoreApplication& app, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>(&app);
    // qtbase holds the widgets' texts, print support included.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release(); // owned by app from here on
    return true;
}

} // namespace zarnel
