#pragma once
// One change of a gate's input as a timing device reports it, on the
// device's own clock.
#include <QMetaType>
#include <QtGlobal>

namespace zarnel::service {

enum class DeviceKind { Timer, Controller };

struct DeviceEvent {
    // How far the clock can be trusted since the previous event.
    enum class Continuity {
        Exact,       // micros is exact
        Overflowed,  // more than the device can count passed (the timer's 134 s)
        Lost,        // an unknown time passed: a frame was dropped or the device restarted
    };
    int input = 0;      // the timer's one input (0) or the controller's terminal
    bool cut = false;   // beam cut / contact pressed; false: clear / released
    qint64 micros = 0;  // the device's clock, microseconds
    Continuity continuity = Continuity::Exact;
};

} // namespace zarnel::service

Q_DECLARE_METATYPE(zarnel::service::DeviceEvent)
