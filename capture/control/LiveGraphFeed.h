#pragma once
// What the live graphs plot, taken from the test buffer.
#include "charts/LiveGraph.h"
#include "TestBuffer.h"

namespace zarnel {

// The M/S or Km/H curve of the test being captured: split speeds by sensor
// up to LastSensor, the reaction time of entry 0 and the current scale.
LiveGraphData liveGraphData(const CaptureState& state, LiveGraphKind kind);

} // namespace zarnel
