#pragma once
// Helpers of the print tests: a fake stub, reading a package back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zarnel::test {

// Writes a stub file of size bytes (not all zero, so a copy can be checked).
void writeStub(const QString& path, qint64 size);

struct PackageParts {
    QByteArray stub;
    QByteArray text;
    QByteArray trailer;
    QStringList lines; // the text decoded and split at CR LF (last empty part dropped)
};

// Splits a package file by its trailer; fails the current test when it is malformed.
PackageParts readPackage(const QString& path);

// Number of lines that are a page break.
int pageBreaks(const QStringList& lines);

} // namespace zarnel::test
