#pragma once
// The horizontal force-velocity profile of a sprint by the simple method:
// net horizontal force from the model's acceleration plus the air's
// resistance, sampled over the sprint and regressed on the model's speed.
#include <QString>

namespace zarnel::profile {

// Conditions of the run; the defaults are the customary ones.
struct AirConditions {
    double height = 1.75;      // athlete's height, m
    double temperature = 25.0; // air temperature, °C
    double pressure = 760.0;   // barometric pressure, mmHg
    double wind = 0.0;         // m/s, positive when it blows the way the athlete runs
};

struct ForceVelocityProfile {
    bool ok = false;
    QString reason;         // why there is none (Portuguese); empty when ok
    double mass = 0;        // kg
    double airDensity = 0;  // kg/m³
    double frontalArea = 0; // m²
    double dragFactor = 0;  // k of F_air = k (v - wind)², kg/m
    double f0 = 0;          // N
    double f0Relative = 0;  // N/kg
    double v0 = 0;          // m/s
    double pmax = 0;        // W
    double pmaxRelative = 0;// W/kg
    double slope = 0;       // F-V slope, N·s/m per kg (-F0/V0 per kg)
};

// Air density from temperature and pressure (1,293 kg/m³ at 0 °C, 760 mmHg).
double airDensity(double temperatureC, double pressureMmHg);
// Frontal area from height and mass (body surface area × 0,266).
double frontalArea(double heightM, double massKg);
// k = ½ ρ A Cd with the sprinter's drag coefficient 0,9.
double dragFactor(double massKg, const AirConditions& air);

// Samples every 0,01 s over the first 6 s of the model's sprint.
ForceVelocityProfile forceVelocity(double mss, double tau, double massKg, const AirConditions& air);

} // namespace zarnel::profile
