#pragma once
// The service's own settings, in the suite's settings file ("Quelra.Zarnel")
// under the section "Captura": the port and device, the test's choices, the
// gate layout of each protocol and the last test number sent.
#include "device/DeviceEvent.h"
#include "engine/RunEngine.h"
#include <QString>

namespace zarnel::service {

struct OperatorChoices {
    QString port = QStringLiteral("auto");
    DeviceKind device = DeviceKind::Timer;
    bool anyDevice = false; // try both protocols; the device that answers decides
    int protocol = 0;
    int group = 0;
    int athlete = 0;
    StartMode start = StartMode::FirstGate;
    int minGapMs = 300;
    int timeoutS = 60;
};

class ServiceSettings {
public:
    static OperatorChoices choices();
    static void saveChoices(const OperatorChoices& c);

    // The layout of a protocol; the default (0, 10, 20, 30, 40 m, terminals
    // 1 to 5) when none was set.
    static GateLayout layout(int protocol);
    static void saveLayout(int protocol, const GateLayout& layout);

    static int lastTestNumber();
    static void saveLastTestNumber(int number);

    static GateLayout defaultLayout();
};

QString deviceKeyword(DeviceKind kind);      // "timer", "controller"
QString startKeyword(StartMode mode);        // "first-gate", "leave-beam"

} // namespace zarnel::service
