// The laboratory's name on a lab's server is the lab's: typed at one PC,
// it is what every other PC shows and asks no more for; on the file store
// it stays the PC's setting.
#include "PlixFixture.h"
#include "common/Settings.h"
#include "data/LabName.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Another PC's own settings (user scope) for a scope.
class OtherPc {
public:
    explicit OtherPc(const TestHome& home) : home_(home)
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    ~OtherPc() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home_.file(QStringLiteral("settings"))); }
    OtherPc(const OtherPc&) = delete;
    OtherPc& operator=(const OtherPc&) = delete;

private:
    const TestHome& home_;
    QTemporaryDir dir_;
};

} // namespace

class LabNameTests : public QObject {
    Q_OBJECT
private slots:
    void typedAtOnePcIsEveryPcs()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.dialogs.answerText(QStringLiteral("LABORATÓRIO CENTRAL"));
        fx.w->Laboratrio1Click();
        QCOMPARE(fx.dialogs.calls().size(), 1);
        QCOMPARE(fx.dialogs.calls().first().text, QStringLiteral("Nome do Laboratório:"));
        Store& store = fx.w->tables().store();
        QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), QStringLiteral("LABORATÓRIO CENTRAL"));

        OtherPc other(fx.home);
        if (!serverRun()) {
            // The file store's name is each PC's own.
            QCOMPARE(readLabName(store), QString());
            return;
        }
        QCOMPARE(serverLabName(store), std::optional<QString>(QStringLiteral("LABORATÓRIO CENTRAL")));
        QCOMPARE(readLabName(store), QStringLiteral("LABORATÓRIO CENTRAL"));
        // A capture started there asks the evaluator only.
        fx.dialogs.clear();
        fx.dialogs.answerText(QStringLiteral("ANA"));
        fx.dialogs.answerButton(No);
        fx.w->Capturar1Click();
        QVERIFY(fx.w->CaptureActive());
        QCOMPARE(fx.w->captureControl().LabName(), QStringLiteral("LABORATÓRIO CENTRAL"));
        QVERIFY(!fx.dialogs.texts().contains(QStringLiteral("Nome do Laboratório:")));
    }

    void aPcsOwnNameBecomesTheLabsAtItsCapture()
    {
        if (!serverRun())
            QSKIP("the server's name");
        PlixFixture fx;
        QVERIFY(fx.start());
        Store& store = fx.w->tables().store();
        QCOMPARE(serverLabName(store), std::nullopt);
        // startCapture stores "LAB" in this PC's settings, as before the server.
        fx.startCapture();
        QCOMPARE(serverLabName(store), std::optional<QString>(QStringLiteral("LAB")));
    }
};

int runLabNameTests(int argc, char** argv)
{
    LabNameTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_labname.moc"
