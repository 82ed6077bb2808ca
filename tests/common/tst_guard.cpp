// The guard of window handlers: every error ends in the standard error box in
// Portuguese, and an exception escaping an event handler does not end the
// program.
#include "common/Error.h"
#include "common/Guard.h"
#include "common/ScriptedDialogs.h"
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace zarnel;

namespace {

// Runs onEvent for QEvent::User before passing each event on to QObject::event, so a test can
// throw from inside event delivery; onEvent must be set before such an event arrives.
class Thrower : public QObject {
public:
    std::function<void()> onEvent;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            onEvent();
        return QObject::event(e);
    }
};

} // namespace

// Lets std::function<void()> be a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void errorsBecomePortugueseBoxes_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the suite's error")
            << std::function<void()>([] { throw Error("O arquivo está em uso."); }) << "O arquivo está em uso.";
        // The engine's own words are never shown: a std::runtime_error gets the generic message.
        QTest::newRow("engine text inside")
            << std::function<void()>([] { throw std::runtime_error("database is locked Unable to fetch row"); })
            << "Ocorreu um erro inesperado: a operação não foi concluída.";
        QTest::newRow("memory")
            << std::function<void()>([] { throw std::bad_alloc(); })
            << "Memória insuficiente: a operação não foi concluída.";
        QTest::newRow("anything") << std::function<void()>([] { throw 42; })
                                  << "Ocorreu um erro inesperado: a operação não foi concluída.";
    }
    void errorsBecomePortugueseBoxes()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, shown);
        ScriptedDialogs d;
        // guarded returns false when the callable throws and true when it returns, with no parent
        // window here.
        QVERIFY(!guarded(nullptr, fail));
        QCOMPARE(d.texts(), QStringList{shown});
        // ScriptedDialogs records each box instead of showing it.
        QCOMPARE(d.calls().first().icon, MsgIcon::Critical);
        QVERIFY(guarded(nullptr, [] {}));
        // A call that succeeds adds no box, so the count stays at one.
        QCOMPARE(d.calls().size(), 1);
    }

    // Thrown from a slot of a clicked button and from an event handler: the
    // box shows, the loop goes on.
    void escapingExceptionsEndInTheBox()
    {
        ScriptedDialogs d;
        QPushButton b("x");
        connect(&b, &QPushButton::clicked, [] { throw Error("Falha ao clicar."); });
        QTest::mouseClick(&b, Qt::LeftButton);
        Thrower t;
        t.onEvent = [] { throw Error("Falha no evento."); };
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        // QTRY because the posted event is only delivered once the loop runs; both texts must
        // appear in this order.
        QTRY_COMPARE(d.texts(), QStringList({"Falha ao clicar.", "Falha no evento."}));
        bool later = false;
        // A timer that still fires shows the loop kept running after both exceptions.
        QTimer::singleShot(0, [&] { later = true; });
        QTRY_VERIFY(later);
    }
};

int main(int argc, char** argv)
{
    // The test makes the same application object as the programs, so exceptions escaping slots and
    // event handlers end in the box.
    GuardedApplication app(argc, argv);
    GuardTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_guard.moc"
