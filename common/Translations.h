#pragma once
// Qt's own texts (file, print and message dialogs, context menus) in
// Brazilian Portuguese, like every other text of the suite.
#include <QString>

class QCoreApplication;

namespace zarnel {

// Where Qt's translation catalogues are installed.
QString qtTranslationsFolder();

// Installs Qt's pt_BR translation on app (the translator is owned by app).
// Call once, right after creating the application. Returns false, and
// changes nothing, when the catalogue is missing from folder (the dialogs
// then speak English; nothing else is affected).
bool installQtPortuguese(QCoreApplication& app, const QString& folder = qtTranslationsFolder());

} // namespace zarnel
