#pragma once
// Qt's own texts (file, print and message dialogs, context menus) and its
// notion of the machine's locale in Brazilian Portuguese, like every other
// text of the suite, whatever locale the machine has.
#include <QByteArray>
#include <QString>
#include <optional>

class QCoreApplication;

namespace zarnel {

// Where Qt's translation catalogues are installed.
QString qtTranslationsFolder();

// Installs Qt's pt_BR translation on app (the translators are owned by app)
// with the few texts that catalogue lacks ("Folder" in the file dialog),
// and makes pt_BR the default locale (numbers, dates and the file types the
// file dialog names). Call once, right after creating the application.
// Returns false when Qt's catalogue is missing from folder: its dialogs
// then speak English; the rest is done all the same.
bool installQtPortuguese(QCoreApplication& app, const QString& folder = qtTranslationsFolder());

// Qt reads the machine's locale (the dates of the file dialog, the print
// dialog's paper and units) from LC_ALL, LC_TIME or LANG once, while the
// application object is made. Make one of these just before the application
// object and call restore() right after it: Qt then takes Brazilian
// Portuguese as the machine's locale, while the C library, this process's
// environment and the programs it starts keep the machine's own.
class PortugueseSystemLocale {
public:
    PortugueseSystemLocale();
    ~PortugueseSystemLocale() { restore(); }
    PortugueseSystemLocale(const PortugueseSystemLocale&) = delete;
    PortugueseSystemLocale& operator=(const PortugueseSystemLocale&) = delete;
    void restore();

private:
    std::optional<QByteArray> lcAll_;
    bool restored_ = false;
};

} // namespace zarnel
