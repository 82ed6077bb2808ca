/*
 * Checks a CaptureState against rules that must hold whatever messages were handled, and returns a
 * text naming the first broken rule, or an empty string when all hold. The Busy flag is compared
 * with the caller's handling argument, so a check made from inside a handler passes true. The
 * speed scale pair is checked, then every slot from 0 to kMaxSensor: its sensor number, finite
 * figures, a time that is not negative, nothing filled past LastSensor, and a speed that matches
 * what its own metres and time give.
 */
#pragma once
// What must hold of the capture state whatever messages arrived.
#include "MessageHandler.h"
#include "data/Metrics.h"
#include "TestBuffer.h"
#include <QString>
#include <cmath>

namespace zarnel::test {

// Empty when the state is sound, else what is wrong. Busy is set only
// while a message is being handled.
inline QString captureStateProblem(const CaptureState& st, bool handling = false)
{
    const TestBuffer& t = st.test;
    if (st.Busy != handling)
        return QStringLiteral("Busy is %1").arg(st.Busy);
    if (t.LastSensor > TestBuffer::kMaxSensor)
        return QStringLiteral("LastSensor %1").arg(t.LastSensor);
    // MsMax must be one of these four scales, and KmhMax must be exactly what kmhScaleFor gives
    // for that MsMax.
    if (!(st.MsMax == 9.0f || st.MsMax == 16.0f || st.MsMax == 32.0f || st.MsMax == 64.0f))
        return QStringLiteral("MsMax %1").arg(st.MsMax);
    if (st.KmhMax != kmhScaleFor(st.MsMax))
        return QStringLiteral("KmhMax %1 for MsMax %2").arg(st.KmhMax).arg(st.MsMax);
    for (int s = 0; s <= TestBuffer::kMaxSensor; ++s) {
        const SensorEntry& e = t.entries[std::size_t(s)];
        // A Sensor of 0 marks an unused slot; any other value must equal the slot's index.
        if (e.Sensor != 0 && e.Sensor != s)
            return QStringLiteral("entry %1 holds sensor %2").arg(s).arg(e.Sensor);
        if (!std::isfinite(e.Speed) || !std::isfinite(e.SpeedKmh) || !std::isfinite(e.Acceleration))
            return QStringLiteral("entry %1 has a figure that is not finite").arg(s);
        if (e.Time < 0)
            return QStringLiteral("entry %1 has a negative time").arg(s);
        if (s > t.LastSensor && (e.Sensor || e.Metres || e.Time || e.Speed != 0 || e.Acceleration != 0))
            return QStringLiteral("entry %1 filled beyond LastSensor %2").arg(s).arg(t.LastSensor);
        // An exact float comparison: the stored speed must equal splitFigures' result for the same
        // metres and time, and km/h must be exactly 3.6 times m/s.
        if (e.Speed != metrics::splitFigures(e.Metres, e.Time, 0).ms || e.SpeedKmh != 3.6 * e.Speed)
            return QStringLiteral("entry %1 speed does not match its metres and time").arg(s);
        if (s == 0 && e.Acceleration != 0)
            return QStringLiteral("the reaction entry has an acceleration");
    }
    return {};
}

} // namespace zarnel::test
