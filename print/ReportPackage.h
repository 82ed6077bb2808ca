#pragma once
// A report package: a copy of the viewer stub, the report text in
// Windows-1252 and a 14-byte trailer (kind 1, text offset, "KW1.0").
// The package is written to a temporary file beside its target and only
// replaces an existing file of that name once it is complete (WholeFile).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include "common/Error.h"
#include <stdexcept>


namespace zarnel {

class WholeFile;

class PackageError : public Error {
public:
    using Error::Error;
};

// Starts a finished package; maximised when print has just written it.
using PackageStarter = std::function<void(const QString& path, bool maximised)>;

// "mlq.dll" beside the running executable.
QString viewerStubPath();

// Starts the package as a program of its own, not waited for.
void startPackage(const QString& path, bool maximised);

class ReportPackage {
public:
    static constexpr int kTrailerSize = 14;

    // stubPath: the viewer stub; by default viewerStubPath().
    explicit ReportPackage(const QString& stubPath = QString());
    ~ReportPackage();
    ReportPackage(const ReportPackage&) = delete;
    ReportPackage& operator=(const ReportPackage&) = delete;

    // Throws PackageError when the stub cannot be read or the package cannot
    // be created.
    void BeginPackage(const QString& path);
    // Appends the text as Windows-1252 (the caller supplies the line ending)
    // and counts one line. Throws PackageError on a write error.
    void WritePackageLine(const QString& text);
    void WritePackageLine(const QByteArray& bytes);
    // Writes the trailer, completes the file (with its run bit) and starts it.
    void FinishPackage(const QString& path);


    qint64 textOffset() const { return textOffset_; }
    static QByteArray trailer(qint64 textOffset);

private:
    [[noreturn]] void fail(const QString& what);
    [[noreturn]] void failWriting();
    QString stubPath_;

public:
    int LineCount = 0;
    // Replaced by tests; defaults to startPackage.
    PackageStarter starter;

private:
    QString path_;
    std::unique_ptr<WholeFile> file_;
    qint64 textOffset_ = 0;
};

} // namespace zarnel
