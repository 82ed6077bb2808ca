/*
 * Runs pdftotext with -bbox on a PDF and turns its HTML output into pages, each with its size and
 * its words with their boxes. One regular expression matches either a page tag or a word tag in
 * document order, so each word goes to the latest page seen. When pdftotext cannot run or fails,
 * the current test is failed and no pages are returned.
 */
#include "PdfText.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

namespace zarnel::test {

QList<PdfPage> readPdfWords(const QString& file)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Waits up to 60 seconds; a timeout, a crash or a non-zero exit code each fail the running
    // test with pdftotext's error output.
    if (!proc.waitForFinished(60000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        QTest::qFail(qPrintable("pdftotext failed on " + file + ": " + QString::fromLocal8Bit(proc.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    // Only the page alternative fills groups 1 and 2, and only the word alternative fills groups 3
    // to 7, so an empty group 1 marks a word.
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
                       "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append(PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
            continue;
        }
        // A word found before any page tag has no page to go to and is skipped.
        if (pages.isEmpty())
            continue;
        // The word text arrives HTML-escaped, and is decoded to plain text here, so "&amp;"
        // becomes "&".
        const QString text = QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText();
        pages.last().words.append(PdfWord{text, QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    return pages;
}

} // namespace zarnel::test
