// The report viewer stub. Laid beside print as "mlq.dll" and copied to the
// front of every report package: started as a package it shows the report
// stored behind itself; with --pdf FILE it writes the pages to a PDF.
#include "PackageReader.h"
#include "PageRenderer.h"
#include "ViewerWindow.h"
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>

namespace {

QString argValue(const QStringList& args, const QString& name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    bool toPdf = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--pdf") == 0)
            toPdf = true;
    // Writing a PDF needs no window, nor a display.
    if (toPdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTranslator qt;
    if (qt.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qt);

    const QStringList args = app.arguments();
    // The package is this program's own file.
    const QString self = QCoreApplication::applicationFilePath();
    const QString title = QStringLiteral("Relatório - %1").arg(QFileInfo(self).fileName());

    mlq::Report report;
    try {
        report = mlq::parseReport(mlq::packageText(self));
    } catch (const mlq::ReportError& e) {
        if (toPdf) {
            std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        } else {
            QMessageBox::critical(nullptr, title, e.text());
        }
        return 1;
    }

    if (toPdf) {
        const QString out = argValue(args, QStringLiteral("--pdf"));
        QString error;
        if (out.isEmpty())
            error = QStringLiteral("Informe o arquivo PDF a ser criado: --pdf ARQUIVO");
        else
            mlq::writePdf(report, out, &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }

    mlq::ViewerWindow w(std::move(report), title);
    w.setPackagePath(self);
    if (args.contains(QStringLiteral("--maximized")))
        w.showMaximized();
    else
        w.show();
    return app.exec();
}
