#include "ControllerDriver.h"

namespace zarnel::service {

void ControllerDriver::reset()
{
    lines_.clear();
    terminals_.clear();
    lastMs_ = -1;
    clockLost_ = false;
}

void ControllerDriver::opened()
{
    // The leading line end closes whatever another program left half-typed.
    send(QByteArrayLiteral("\nlocal:discover;\n"));
    awaitAnswer();
}

void ControllerDriver::configure()
{
    send(QByteArrayLiteral("all:256;local:reset_time;\n"));
    lastMs_ = -1;
}

void ControllerDriver::received(QByteArrayView bytes)
{
    lines_.feed(bytes);
    while (auto item = lines_.next()) {
        if (const auto* e = std::get_if<ControllerEvent>(&*item)) {
            DeviceEvent d;
            d.input = e->terminal;
            d.cut = e->cut;
            d.micros = e->ms * 1000;
            // A clock that went back was reset behind our back.
            if (clockLost_ || (lastMs_ >= 0 && e->ms < lastMs_))
                d.continuity = DeviceEvent::Continuity::Lost;
            clockLost_ = false;
            lastMs_ = e->ms;
            emit event(d);
        } else if (const auto* s = std::get_if<ControllerStart>(&*item)) {
            version_ = s->version;
            if (!identified()) {
                // It started as the port opened (the board resets then) and
                // may have missed the question.
                answerCame();
                send(QByteArrayLiteral("local:discover;\n"));
                configure();
                markIdentified(version_.isEmpty() ? QStringLiteral("?") : version_);
            } else {
                // Restarted: its clock and its terminals' setting are gone.
                clockLost_ = true;
                emit notice(QStringLiteral("O controlador reiniciou"));
                configure();
            }
        } else if (const auto* t = std::get_if<ControllerTerminals>(&*item)) {
            terminals_ = t->terminals;
            if (!identified()) {
                answerCame();
                configure();
                markIdentified(version_.isEmpty() ? QStringLiteral("?") : version_);
            }
        } else {
            emit notice(QStringLiteral("Linha não reconhecida do controlador: %1")
                            .arg(QString::fromLatin1(std::get<ControllerOther>(*item).line.left(60))));
        }
    }
}

} // namespace zarnel::service
