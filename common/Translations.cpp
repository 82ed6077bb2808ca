#include "Translations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <langinfo.h>
#include <cstring>
#include <memory>

namespace zarnel {

namespace {

// Texts Qt's pt_BR catalogue (Debian's, Qt 6.4) leaves in English.
struct Missing {
    const char* context;
    const char* english;
    const char* portuguese;
};
const Missing kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "Pasta"},
    {"QAbstractFileIconProvider", "File Folder", "Pasta de arquivos"},
    {"QAbstractFileIconProvider", "Drive", "Unidade"},
    {"QAbstractFileIconProvider", "File", "Arquivo"},
    {"QAbstractFileIconProvider", "Unknown", "Desconhecido"},
    {"QAbstractFileIconProvider", "Shortcut", "Atalho"},
    {"QAbstractFileIconProvider", "Alias", "Atalho"},
};

class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (!context || !sourceText)
            return QString();
        for (const Missing& m : kMissing)
            if (std::strcmp(m.context, context) == 0 && std::strcmp(m.english, sourceText) == 0)
                return QString::fromUtf8(m.portuguese);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

const QByteArray kLcAll = QByteArrayLiteral("LC_ALL");

bool utf8Characters()
{
    const QByteArray codeset = QByteArray(nl_langinfo(CODESET)).toLower();
    return codeset == "utf-8" || codeset == "utf8";
}

} // namespace

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool installQtPortuguese(QCoreApplication& app, const QString& folder)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto translator = std::make_unique<QTranslator>(&app);
    // qtbase holds the widgets' texts, print support included.
    const bool found = translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
                       && QCoreApplication::installTranslator(translator.get());
    if (found)
        translator.release(); // owned by app from here on
    // Installed last, so asked first; it knows only what the catalogue lacks.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    return found;
}

PortugueseSystemLocale::PortugueseSystemLocale()
{
    // The C library takes the machine's locale now: when the application
    // object asks for pt_BR and the machine has no such locale, the C
    // library keeps this one.
    std::setlocale(LC_ALL, "");
    if (qEnvironmentVariableIsSet(kLcAll.constData()))
        lcAll_ = qgetenv(kLcAll.constData());
    qputenv(kLcAll.constData(), QByteArrayLiteral("pt_BR.UTF-8"));
}

void PortugueseSystemLocale::restore()
{
    if (restored_)
        return;
    restored_ = true;
    if (lcAll_)
        qputenv(kLcAll.constData(), *lcAll_);
    else
        qunsetenv(kLcAll.constData());
    // A machine that has pt_BR took it for the C library too: the machine's
    // own again, as for any other program, but with the UTF-8 characters Qt
    // switched to when the machine's are not.
    const QByteArray ctype = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_ALL, "");
    if (!utf8Characters())
        std::setlocale(LC_CTYPE, ctype.constData());
}

} // namespace zarnel
