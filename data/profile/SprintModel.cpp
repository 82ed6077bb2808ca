#include "SprintModel.h"
#include "GslErrors.h"
#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_sf_lambert.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zarnel::profile {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int MaxIterations = 200;
// Tight enough that data made from known parameters come back to far better
// than 1e-6; a real run stops as soon as its steps stop changing anything.
constexpr double XTol = 1e-13;
constexpr double GTol = 1e-13;
// A stop for lack of progress counts as converged when the gradient is
// negligible there (the minimum is at the precision of the arithmetic).
constexpr double StalledGradientTol = 1e-8;
// A speed that does not level off over the gates drives MSS (and tau) up
// without bound: such a "fit" is no figure of the athlete.
constexpr double MaxMssOverMeasured = 2.0;

struct FitData {
    const std::vector<Gate>* gates;
    bool correction;
};

struct WorkspaceFree {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};

// Parameters: ln MSS, ln tau (both stay positive) and, with the correction,
// the offset. Residual: model time minus corrected gate time.
int residuals(const gsl_vector* x, void* params, gsl_vector* f)
{
    const auto* data = static_cast<const FitData*>(params);
    const double mss = std::exp(gsl_vector_get(x, 0));
    const double tau = std::exp(gsl_vector_get(x, 1));
    const double offset = data->correction ? gsl_vector_get(x, 2) : 0.0;
    for (size_t k = 0; k < data->gates->size(); ++k) {
        const Gate& g = (*data->gates)[k];
        const double t = modelTime(g.distance, mss, tau);
        if (!std::isfinite(t))
            return GSL_EDOM;
        gsl_vector_set(f, k, t - (g.time + offset));
    }
    return GSL_SUCCESS;
}

int jacobian(const gsl_vector* x, void* params, gsl_matrix* J)
{
    const auto* data = static_cast<const FitData*>(params);
    const double mss = std::exp(gsl_vector_get(x, 0));
    const double tau = std::exp(gsl_vector_get(x, 1));
    for (size_t k = 0; k < data->gates->size(); ++k) {
        const double d = (*data->gates)[k].distance;
        const double t = modelTime(d, mss, tau);
        // From x + e^(-x) = d/(MSS tau) + 1 with x = t/tau.
        const double slope = 1.0 - std::exp(-t / tau);
        if (!std::isfinite(t) || slope <= 0)
            return GSL_EDOM;
        const double dByMss = d / (mss * slope);
        gsl_matrix_set(J, k, 0, -dByMss);
        gsl_matrix_set(J, k, 1, t - dByMss);
        if (data->correction)
            gsl_matrix_set(J, k, 2, -1.0);
    }
    return GSL_SUCCESS;
}

ModelFit refused(const QString& reason)
{
    ModelFit r;
    r.reason = reason;
    return r;
}

} // namespace

double modelSpeed(double t, double mss, double tau) { return mss * (1.0 - std::exp(-t / tau)); }

double modelDistance(double t, double mss, double tau)
{
    return mss * (t + tau * std::exp(-t / tau)) - mss * tau;
}

double modelAcceleration(double t, double mss, double tau) { return mss / tau * std::exp(-t / tau); }

double modelTime(double d, double mss, double tau)
{
    if (!(mss > 0) || !(tau > 0) || !(d >= 0))
        return NaN;
    const double c = d / (mss * tau) + 1.0;
    if (!std::isfinite(c))
        return NaN;
    GslStatusReturned quiet;
    gsl_sf_result w;
    // -e^(-c) lies in [-1/e, 0): the principal branch gives the root t >= 0.
    if (gsl_sf_lambert_W0_e(-std::exp(-c), &w) != GSL_SUCCESS)
        return NaN;
    return tau * std::max(0.0, c + w.val);
}

int parameterCount(Variant variant) { return variant == Variant::Simple ? 2 : 3; }

QString variantName(Variant variant)
{
    return variant == Variant::Simple ? QStringLiteral("simples") : QStringLiteral("com correção de tempo");
}

QString variantKey(Variant variant)
{
    return variant == Variant::Simple ? QStringLiteral("simples") : QStringLiteral("correcao");
}

ModelFit fitModel(const std::vector<Gate>& gates, Variant variant)
{
    const int p = parameterCount(variant);
    const int n = int(gates.size());
    if (n < p)
        return refused(variant == Variant::Simple
                           ? QStringLiteral("o modelo precisa de pelo menos duas parciais por corrida")
                           : QStringLiteral("o modelo com correção de tempo precisa de pelo menos três parciais por corrida"));

    // Start: a little above the best mean speed between gates, and the time
    // constant that puts the model through the first gate.
    double best = 0;
    double previousD = 0, previousT = 0;
    for (const Gate& g : gates) {
        if (g.time > previousT)
            best = std::max(best, (g.distance - previousD) / (g.time - previousT));
        previousD = g.distance;
        previousT = g.time;
    }
    if (!(best > 0))
        return refused(QStringLiteral("o ajuste não convergiu"));
    const double mss0 = 1.1 * best;
    double tau0 = 1.0;
    {
        // d(t1) = d1 at MSS0: bisection on tau (distance falls as tau grows).
        const Gate& g = gates.front();
        double lo = 1e-3, hi = 10.0;
        if (modelDistance(g.time, mss0, hi) < g.distance && modelDistance(g.time, mss0, lo) > g.distance) {
            for (int i = 0; i < 60; ++i) {
                const double mid = std::sqrt(lo * hi);
                (modelDistance(g.time, mss0, mid) > g.distance ? lo : hi) = mid;
            }
            tau0 = std::sqrt(lo * hi);
        }
    }

    GslStatusReturned quiet;
    FitData data{&gates, variant == Variant::TimeCorrection};
    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    params.trs = gsl_multifit_nlinear_trs_lm;
    std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> w(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, size_t(n), size_t(p)));
    if (!w)
        return refused(QStringLiteral("o ajuste não convergiu"));

    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = residuals;
    fdf.df = jacobian;
    fdf.fvv = nullptr;
    fdf.n = size_t(n);
    fdf.p = size_t(p);
    fdf.params = &data;

    double start[3] = {std::log(mss0), std::log(tau0), 0.0};
    gsl_vector_view x0 = gsl_vector_view_array(start, size_t(p));
    if (gsl_multifit_nlinear_init(&x0.vector, &fdf, w.get()) != GSL_SUCCESS)
        return refused(QStringLiteral("o ajuste não convergiu"));
    int info = 0;
    int status = gsl_multifit_nlinear_driver(MaxIterations, XTol, GTol, 0.0, nullptr, nullptr, &info, w.get());

    const gsl_vector* x = gsl_multifit_nlinear_position(w.get());
    const gsl_vector* f = gsl_multifit_nlinear_residual(w.get());
    if (status == GSL_ENOPROG) {
        // Converged to the precision of the arithmetic when the gradient
        // vanishes there.
        gsl_vector* g = gsl_vector_alloc(size_t(p));
        gsl_blas_dgemv(CblasTrans, 1.0, gsl_multifit_nlinear_jac(w.get()), f, 0.0, g);
        double cost = 0;
        gsl_blas_ddot(f, f, &cost);
        double worst = 0;
        for (int i = 0; i < p; ++i)
            worst = std::max(worst, std::abs(gsl_vector_get(g, size_t(i))) * std::max(1.0, std::abs(gsl_vector_get(x, size_t(i)))));
        gsl_vector_free(g);
        if (worst <= StalledGradientTol * std::max(0.5 * cost, 1.0))
            status = GSL_SUCCESS;
    }

    ModelFit r;
    r.gates = n;
    r.iterations = int(gsl_multifit_nlinear_niter(w.get()));
    if (status != GSL_SUCCESS)
        return refused(status == GSL_EMAXITER
                           ? QStringLiteral("o ajuste não convergiu em %1 iterações").arg(MaxIterations)
                           : QStringLiteral("o ajuste não convergiu"));
    r.mss = std::exp(gsl_vector_get(x, 0));
    r.tau = std::exp(gsl_vector_get(x, 1));
    r.timeOffset = p == 3 ? gsl_vector_get(x, 2) : 0.0;
    if (!std::isfinite(r.mss) || !std::isfinite(r.tau) || !std::isfinite(r.timeOffset) || !(r.tau > 0))
        return refused(QStringLiteral("o ajuste não convergiu"));
    if (r.mss > MaxMssOverMeasured * best)
        return refused(QStringLiteral("o ajuste não convergiu: a velocidade não se estabiliza nas parciais medidas"));
    r.mac = r.mss / r.tau;
    r.pmax = r.mss * r.mac / 4.0;

    double ssr = 0;
    for (int k = 0; k < n; ++k) {
        // Residual as measured minus fitted.
        const double e = -gsl_vector_get(f, size_t(k));
        ssr += e * e;
        if (std::abs(e) > std::abs(r.maxResidual))
            r.maxResidual = e;
    }
    r.rse = n > p ? std::sqrt(ssr / double(n - p)) : NaN;
    r.ok = true;
    return r;
}

} // namespace zarnel::profile
