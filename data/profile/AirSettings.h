#pragma once
// The run's conditions from the suite's settings ("Quelra.Zarnel", section
// "Parametros"): "Altura" (m), "Temperatura" (°C), "Pressao" (mmHg) and
// "Vento" (m/s). A missing value takes the customary default; a value that
// is no number or lies outside its range takes the default too, and says so.
#include "ForceVelocity.h"
#include <QStringList>

namespace zarnel::profile {

struct AirSettings {
    AirConditions air;
    QStringList warnings; // one Portuguese sentence per refused value
};

// texts: the four values as stored (empty when missing), in the order above.
AirSettings parseAirSettings(const QString& altura, const QString& temperatura, const QString& pressao,
                             const QString& vento);
// Reads them from the settings file.
AirSettings readAirSettings();

// "Ambiente: 1,75 m; 25,0 °C; 760 mmHg; vento 0,0 m/s"
QString describeAir(const AirConditions& air);

} // namespace zarnel::profile
