/*
 * Builds an operator's window over a folder seeded with catalogue rows, driving a fake timer or
 * controller. The constructor writes protocol 3, two groups and three athletes through a
 * short-lived EvaluationTables. It then creates the fake device on a port file in the same folder,
 * saves the operator's choices and a zeroed last test number, opens the block, and builds and
 * shows the window. chooseAthlete types into the athletes' picker; sprint feeds timer edges. Tests
 * then poll the window's widgets for the result.
 */
#pragma once
// An operator's window in a temporary program folder, over a store with a
// few catalogue rows, on a fake device; for the window's tests and its
// screenshots.
#include "CaptureTestNames.h"
#include "ServiceBlock.h"
#include "StoreCatalogue.h"
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include "fake/FakeDevice.h"
#include "window/CataloguePicker.h"
#include "window/OperatorWindow.h"
#include <QListWidget>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace zarnel::test {

using namespace zarnel::service;

// Appends one avaliados row and posts it. Every athlete added here gets Sexo F.
inline void addAthlete(zarnel::EvaluationTables& db, int number, const QString& name, const QString& nickname)
{
    Table& a = db.avaliados();
    a.append();
    a.fieldByName(QStringLiteral("Avaliado")).setValue(number);
    a.fieldByName(QStringLiteral("Nome")).setValue(name);
    a.fieldByName(QStringLiteral("Apelido")).setValue(nickname);
    a.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
    a.post();
}

struct WindowRig {
    explicit WindowRig(DeviceKind kind)
    {
        {
            // The inner scope destroys this EvaluationTables before the device, settings and
            // window are set up.
            EvaluationTables db(home.path());
            Table& p = db.protocolos();
            // Protocol 3 is edited if it is already there and appended otherwise, so its
            // description is set either way.
            if (p.findKey(3))
                p.edit();
            else
                p.append();
            p.fieldByName(QStringLiteral("Protocolo")).setValue(3);
            p.fieldByName(QStringLiteral("Descricao")).setValue(QStringLiteral("TIRO 40 M"));
            p.post();
            Table& g = db.grupos();
            for (auto [n, name] : {std::pair{1, "VELOCISTAS"}, std::pair{2, "FUNDISTAS"}}) {
                g.append();
                g.fieldByName(QStringLiteral("Grupo")).setValue(n);
                g.fieldByName(QStringLiteral("Temporada")).setValue(QString::fromLatin1(name));
                g.post();
            }
            addAthlete(db, 7, QStringLiteral("JOANA LIMA"), QStringLiteral("JOANINHA"));
            addAthlete(db, 8, QStringLiteral("JOÃO SOUZA"), QString());
            addAthlete(db, 9, QStringLiteral("MARIA ALVES"), QString());
        }
        const QString port = home.file(QStringLiteral("ttyUSB0"));
        if (kind == DeviceKind::Timer)
            device = std::make_unique<FakeTimer>(port);
        else
            device = std::make_unique<FakeController>(port);
        // The choices name the same port and device kind as the fake. They are saved before the
        // window is constructed.
        OperatorChoices c;
        c.port = port;
        c.device = kind;
        c.protocol = 3;
        c.group = 1;
        ServiceSettings::saveChoices(c);
        ServiceSettings::saveLayout(3, ServiceSettings::defaultLayout());
        ServiceSettings::saveLastTestNumber(0);
        block.open();
        window = std::make_unique<OperatorWindow>(block, store, numbering);
        window->session().link().setRetryInterval(100);
        window->show();
    }

    void chooseAthlete(const QString& words, int number)
    {
        CataloguePicker* p = window->athletes();
        p->searchField()->clear();
        QTest::keyClicks(p->searchField(), words);
        // Every visible row carrying the wanted number becomes current in turn, so the last such
        // row wins.
        for (int i = 0; i < p->list()->count(); ++i)
            if (!p->list()->item(i)->isHidden() && p->list()->item(i)->data(Qt::UserRole).toInt() == number)
                p->list()->setCurrentRow(i);
    }

    // The scripted sprint of the timer: start and four gates.
    void sprint(qint64 upToGate = 4)
    {
        // Each value is a delay in µs after the previous edge. upToGate = 2 sends three edges: the
        // start, then 1.890 s and 1.210 s later. For a controller the loop sends nothing.
        const qint64 splits[] = {1000000, 1890000, 1210000, 1105000, 1062000};
        for (int g = 0; g <= upToGate; ++g) {
            if (auto* t = qobject_cast<FakeTimer*>(device.get()))
                t->edgeAfter(true, splits[g]);
        }
    }

    TestHome home;
    ServiceBlock block{privateNames()};
    StoreCatalogue store{home.path()};
    // Members are built in declaration order, so home exists before block, store and numbering,
    // and before the constructor body uses home.path().
    TestNumbering numbering{[this] { return store.highestEvaluation(); }, &ServiceSettings::lastTestNumber,
                            &ServiceSettings::saveLastTestNumber};
    std::unique_ptr<FakeDevice> device;
    std::unique_ptr<OperatorWindow> window;
};

} // namespace zarnel::test
