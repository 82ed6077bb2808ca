// A report package as the viewer meets it: the input is the whole file (the
// viewer's copy, the text, the trailer). The viewer finds the text by the
// trailer, parses pages and graph commands and draws the first pages; a
// damaged package gives a message, never a crash.
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "PackageReader.h"
#include "PageRenderer.h"
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {
FuzzFolder* folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static FuzzFolder f;
    folder = &f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder->file(QStringLiteral("relatorio.exe"));
    {
        QFile f(path);
        fuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the package could not be written");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    mlq::Report report;
    try {
        report = mlq::parseReport(mlq::packageText(path));
    } catch (const mlq::ReportError& e) {
        fuzzCheck(!e.text().isEmpty(), "a refused package without a message");
        return 0;
    }
    fuzzCheck(report.linesPerPage >= 1 && report.linesPerPage <= 999 && report.lineWidth >= 1
                  && report.lineWidth <= 999,
              "a page geometry outside 1 to 999");
    // The first pages, small: what the viewer draws first.
    QImage image(120, 170, QImage::Format_RGB32);
    for (int page = 0; page < report.pages.size() && page < 2; ++page) {
        image.fill(Qt::white);
        QPainter p(&image);
        mlq::renderPage(p, QRectF(0, 0, image.width(), image.height()), report, page);
    }
    return 0;
}
