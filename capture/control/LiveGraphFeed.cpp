/*
 * Builds a live graph's plot data from the capture state: per-sensor speed in M/S or Km/H, the
 * reaction time and the current scale top.
 */
#include "LiveGraphFeed.h"
#include <algorithm>

namespace zarnel {

LiveGraphData liveGraphData(const CaptureState& state, LiveGraphKind kind)
{
    const TestBuffer& t = state.test;
    LiveGraphData d;
    // Clamped so a LastSensor above 3000 cannot index past the entries array.
    d.lastSensor = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor);
    d.reactionMs = t.entries[0].Time;
    d.yMax = kind == LiveGraphKind::Ms ? double(state.MsMax) : double(state.KmhMax);
    // Only the sliding range is drawn; earlier splits stay at 0.
    d.values.assign(std::size_t(d.lastSensor) + 1, 0.0);
    for (int i = liveGraphFirst(d.lastSensor); i <= d.lastSensor; ++i) {
        const SensorEntry& e = t.entries[std::size_t(i)];
        d.values[std::size_t(i)] = kind == LiveGraphKind::Ms ? e.Speed : e.SpeedKmh;
    }
    return d;
}

} // namespace zarnel
