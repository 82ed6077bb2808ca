#pragma once
// What a PDF shows, as pdftotext reads it back: each page's size in points
// and the words on it with their boxes.
#include <QList>
#include <QRectF>
#include <QString>

namespace zarnel::test {

struct PdfWord {
    QString text;
    QRectF box; // points, from the page's top left
};

struct PdfPage {
    QSizeF size; // points
    QList<PdfWord> words;
};

// The pages of a PDF; empty (and the current test failed) when pdftotext
// cannot read it.
QList<PdfPage> readPdfWords(const QString& file);

} // namespace zarnel::test
