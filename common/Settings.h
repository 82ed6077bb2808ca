#pragma once
#include <QString>

namespace zarnel {

// The suite's configuration: "Quelra.Zarnel", section "Parametros"
// ("Laboratorio", "Avaliador"), kept per user in an INI file. Values are
// read as they were typed there ("Altura=1,92": the decimal comma is no list
// separator).
class Settings {
public:
    static QString read(const QString& name);
    static void write(const QString& name, const QString& value);
    // The user's settings file, to tell where a setting is corrected.
    static QString fileName();
};

} // namespace zarnel
