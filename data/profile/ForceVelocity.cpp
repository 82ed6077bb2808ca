/*
 * Computes the horizontal force-velocity profile from a fitted sprint model. The helper functions
 * give air density, frontal area and the drag factor. forceVelocity samples the model's speed v =
 * mss(1 − e^(−t/tau)) and the force that produces it, mass times acceleration plus air drag. It
 * does this at 601 instants from 0 to 6 s and fits F = a + b·v by least squares. F0 is the
 * intercept, V0 is where the line reaches zero force, and Pmax is F0·V0/4.
 */
#include "ForceVelocity.h"
#include <cmath>

namespace zarnel::profile {

namespace {

constexpr double AirDensityStp = 1.293; // kg/m³ at 0 °C and 760 mmHg
constexpr double KelvinAtZero = 273.0;
constexpr double DragCoefficient = 0.9;
constexpr double SampleStep = 0.01;     // s
constexpr int Samples = 601;            // 0 to 6 s

} // namespace

double airDensity(double temperatureC, double pressureMmHg)
{
    // The density scales with pressure over 760 and with 273 over the absolute temperature. For
    // example, 25 °C and 760 mmHg give 1.293 × 273/298 ≈ 1.185 kg/m³.
    return AirDensityStp * (pressureMmHg / 760.0) * (KelvinAtZero / (KelvinAtZero + temperatureC));
}

double frontalArea(double heightM, double massKg)
{
    // For example, 1.75 m and 70 kg give 0.2025 × 1.500 × 6.084 ≈ 1.849, then × 0.266 ≈ 0.492 m².
    return 0.2025 * std::pow(heightM, 0.725) * std::pow(massKg, 0.425) * 0.266;
}

double dragFactor(double massKg, const AirConditions& air)
{
    return 0.5 * airDensity(air.temperature, air.pressure) * frontalArea(air.height, massKg) * DragCoefficient;
}

ForceVelocityProfile forceVelocity(double mss, double tau, double massKg, const AirConditions& air)
{
    ForceVelocityProfile r;
    r.mass = massKg;
    // The negated comparisons also catch NaN, which fails every comparison.
    if (!(massKg > 0) || !std::isfinite(massKg)) {
        r.reason = QStringLiteral("sem massa corporal (Kg) na avaliação");
        return r;
    }
    if (!(mss > 0) || !(tau > 0)) {
        r.reason = QStringLiteral("sem modelo da corrida");
        return r;
    }
    r.airDensity = airDensity(air.temperature, air.pressure);
    r.frontalArea = frontalArea(air.height, massKg);
    // This is the same k as dragFactor, built from the two values just stored so the profile
    // reports its parts.
    r.dragFactor = 0.5 * r.airDensity * r.frontalArea * DragCoefficient;

    // Least squares of F = a + b v; e^(-t/tau) advances by one factor a step.
    const double step = std::exp(-SampleStep / tau);
    double decay = 1.0;
    double sv = 0, sf = 0, svv = 0, svf = 0;
    for (int i = 0; i < Samples; ++i, decay *= step) {
        const double v = mss * (1.0 - decay);
        const double relative = v - air.wind;
        // The first term is mass times the model's acceleration (mss/tau)·e^(−t/tau).
        // relative·|relative| keeps the sign of the drag when the wind is faster than the runner.
        const double force = massKg * (mss / tau) * decay + r.dragFactor * relative * std::abs(relative);
        sv += v;
        sf += force;
        svv += v * v;
        svf += v * force;
    }
    const double n = Samples;
    const double det = n * svv - sv * sv;
    const double b = (n * svf - sv * sf) / det;
    const double a = (sf - b * sv) / n;
    // Only a line that falls (b < 0) from a positive intercept gives a profile. A zero determinant
    // would make a and b non-finite and is refused here too.
    if (!std::isfinite(a) || !std::isfinite(b) || !(b < 0) || !(a > 0)) {
        r.reason = QStringLiteral("a força não cai com a velocidade");
        return r;
    }
    r.f0 = a;
    r.f0Relative = a / massKg;
    // For example, a = 700 N and b = −77 N·s/m give V0 ≈ 9.09 m/s and Pmax ≈ 700 × 9.09 / 4 ≈ 1591
    // W.
    r.v0 = -a / b;
    r.pmax = r.f0 * r.v0 / 4.0;
    r.pmaxRelative = r.pmax / massKg;
    r.slope = b / massKg;
    r.ok = true;
    return r;
}

} // namespace zarnel::profile
