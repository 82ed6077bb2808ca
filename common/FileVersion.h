#pragma once
// The version of a program file, read from the stamp the build writes into
// every executable ("@@ZARNEL-VERSION@@:" major.minor.release.build ";").
#include <QString>

namespace zarnel {

class tqlvfileversion {
public:
    tqlvfileversion() { Clear(); }

    // Empty text, four zeros.
    void Clear();
    // Reads the stamp of the file; on any failure clears and returns false.
    // VersionText becomes " [Versão: a.b.c.d]".
    bool ReadVersion(const QString& fileName);

    QString VersionText;
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// A program's title: title + " " + the version text of the running
// executable; with an unreadable version the title just gains the space.
QString versionTitle(const QString& title);

} // namespace zarnel
