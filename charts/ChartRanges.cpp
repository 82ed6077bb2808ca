#include "ChartRanges.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zarnel {

namespace {

// Keeps wild inputs (NaN, infinities, absurd magnitudes) from turning the
// integer steps below into undefined behaviour.
double sane(float v)
{
    constexpr double limit = 1e9;
    if (!std::isfinite(v))
        return 0;
    return std::fmax(-limit, std::fmin(limit, double(v)));
}

} // namespace

AxisRange computeXRange(float minimum, float maximum, ChartVariant variant)
{
    std::int64_t hi = std::int64_t(std::ceil(sane(maximum)));
    const std::int64_t lo = std::int64_t(std::floor(sane(minimum)));
    const std::int64_t d = std::llabs(hi - lo);
    if (d == 0) {
        // No caller asks for an empty span; give it one unit so the scale stays finite.
        return {float(lo), float(lo + 1), 1};
    }
    std::int64_t divisor = d;
    if (d >= 10) {
        hi += 10 - d % 10;
        divisor = 10;
    }
    const std::int64_t span = variant == ChartVariant::Viewer ? std::llabs(hi - lo) : d;
    std::int64_t step = span / divisor;
    if (step < 1)
        step = 1;
    return {float(lo), float(hi), int(step)};
}

AxisRange computeYRange(float minimum, float maximum)
{
    std::int64_t hi = std::int64_t(std::ceil(sane(maximum)));
    std::int64_t lo = std::int64_t(std::floor(sane(minimum)));
    if (lo > 0)
        lo = 0;
    if (std::llabs(hi - lo) < 5)
        hi = lo + 5;
    const std::int64_t n = std::llabs(hi - lo);
    // Smallest step giving at most ten intervals: n div step <= 10.
    const std::int64_t step = n / 11 + 1;
    // Raise the top one unit at a time until the span is a whole number of
    // steps (when the top lies below the bottom the span shrinks instead).
    if (hi >= lo)
        hi += (step - n % step) % step;
    else
        hi += n % step;
    // Snap both ends outward onto multiples of the step, counted from zero.
    const std::int64_t top = hi <= 0 ? 0 : (hi + step - 1) / step * step;
    const std::int64_t bottom = lo >= 0 ? 0 : -((-lo + step - 1) / step * step);
    return {float(bottom), float(top), int(step)};
}

} // namespace zarnel
