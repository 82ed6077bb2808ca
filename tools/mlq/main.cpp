// The report viewer stub. Laid beside print as "mlq.dll" and copied to the
// front of every report package: started as a package it shows the report
// stored behind itself; with --pdf FILE it writes the pages to a PDF.
#include "PackageReader.h"
#include "PageRenderer.h"
#include "ViewerWindow.h"
#include "common/CommandLineInfo.h"
#include "common/Translations.h"
#include "zarnel_version.h"
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace {

QString argValue(const QStringList& args, const QString& name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

constexpr const char* kHelp = R"(Uso: %1 [--pdf ARQUIVO | --maximized]

Visualizador de relatórios da suíte Zarnel (mlq.dll, ao lado do print). Cada
pacote de relatório começa com uma cópia dele: executado, o pacote mostra as
páginas gravadas atrás de si, com navegação, zoom e impressão.

  --pdf ARQUIVO  grava as páginas do pacote em ARQUIVO (PDF), sem janela;
                 termina com status 1 e uma mensagem se o pacote não puder
                 ser lido
  --maximized    abre a janela maximizada
  --help         mostra esta ajuda e termina
  --version      mostra a versão e termina
)";

} // namespace

int main(int argc, char** argv)
{
    // Only the first argument: "--pdf FILE" keeps whatever name FILE has.
    if (const auto status = zarnel::answerInfoRequest(argc, argv, {"mlq", ZARNEL_BUILD_VERSION, kHelp, false}, true))
        return *status;
    bool toPdf = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--pdf") == 0)
            toPdf = true;
    // Writing a PDF needs no window, nor a display.
    if (toPdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zarnel::PortugueseSystemLocale portuguese;
    QApplication app(argc, argv);
    portuguese.restore();
    zarnel::installQtPortuguese(app);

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
