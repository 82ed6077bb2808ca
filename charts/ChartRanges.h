#pragma once
// Axis range rules of the chart: rounding of the ends, tick steps and the
// widening of spans. Pure arithmetic, shared by every chart drawing.
namespace zarnel {

// The chart window and the athlete viewer differ in how the horizontal step
// is derived once the span has been widened to a multiple of ten.
enum class ChartVariant { Window, Viewer };

struct AxisRange {
    float min = 0;
    float max = 1;
    int step = 1;
};

// Horizontal axis: ends rounded outward, spans of ten or more widened to the
// next multiple of ten (a multiple grows by a further ten), at most ten ticks.
AxisRange computeXRange(float minimum, float maximum, ChartVariant variant = ChartVariant::Window);

// Vertical axis: always includes zero, at least five units, at most ten
// intervals of a whole step, ends on multiples of the step.
AxisRange computeYRange(float minimum, float maximum);

} // namespace zarnel
