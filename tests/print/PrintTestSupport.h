#pragma once
// Helpers of the print tests: a fake stub, reading a package back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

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

namespace zarnel {
class Store;
}

namespace zarnel::test {

// Stores an evaluation (maval row with the given fields) and its splits
// (each a list of the 12 saval values after Avaliacao, from Sequencia on).
void addEvaluation(Store& store, int avaliacao, const QVariantMap& fields, const QList<QVariantList>& splits = {});

} // namespace zarnel::test
