#pragma once
// The mono-exponential model of a sprint from a standing start:
//   v(t) = MSS (1 - e^(-t/tau)),  d(t) = MSS (t + tau e^(-t/tau)) - MSS tau,
// fitted by nonlinear least squares to the times at the gates, with time as
// the outcome and distance as the predictor. No widgets, no store.
#include <QString>
#include <vector>

namespace zarnel::profile {

enum class Variant {
    Simple,         // MSS and tau
    TimeCorrection, // MSS, tau and a time offset added to every gate time
};

// One timed gate after the start gate: metres and seconds from the start gate.
struct Gate {
    double distance = 0;
    double time = 0;
};

struct ModelFit {
    bool ok = false;
    QString reason;         // why there is no fit (Portuguese); empty when ok
    double mss = 0;         // m/s
    double tau = 0;         // s
    double mac = 0;         // MSS / tau, m/s²
    double pmax = 0;        // MSS · MAC / 4, W/kg
    double timeOffset = 0;  // s added to every gate time (0 in the simple variant)
    double rse = 0;         // residual standard error, s; NaN without degrees of freedom
    double maxResidual = 0; // the largest residual in absolute value, s (signed)
    int gates = 0;          // gates fitted
    int iterations = 0;
};

// Model figures at a time since the start of the movement.
double modelSpeed(double t, double mss, double tau);
double modelDistance(double t, double mss, double tau);
double modelAcceleration(double t, double mss, double tau);
// The time at which the model has covered d metres (Lambert W, principal branch).
double modelTime(double d, double mss, double tau);

// Fits the variant to the gates (distances increasing, times positive). Two
// gates at least for the simple variant, three with the time correction.
// The caller checks the data (see RunInput); the fit itself reports a fit
// that does not converge or gives no physical figures.
ModelFit fitModel(const std::vector<Gate>& gates, Variant variant);

// Number of parameters and of gates the variant needs.
int parameterCount(Variant variant);

// "simples" / "com correção de tempo"
QString variantName(Variant variant);
// The tool's spelling: "simples" / "correcao".
QString variantKey(Variant variant);

} // namespace zarnel::profile
