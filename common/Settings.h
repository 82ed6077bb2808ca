#pragma once
#include <QString>

namespace zarnel {

// The suite's configuration: "Quelra.Zarnel", section "Parametros"
// ("Laboratorio", "Avaliador"), kept per user in an INI file.
class Settings {
public:
    static QString read(const QString& name);
    static void write(const QString& name, const QString& value);
};

} // namespace zarnel
