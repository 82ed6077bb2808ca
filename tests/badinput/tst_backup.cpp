// plix's backup into a folder whose disk fills up half-way, through the
// real program: the menu's backup, the close that copies, the error box.
// The cut copy is not left behind, an earlier copy stays whole, and the
// store keeps its bytes.
#include "BadFolders.h"
#include "MainWindow.h"
#include "PlixApp.h"
#include "StoreMaker.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Runs plix; once its window shows, act(window) is called once.
int runPlixAnd(const std::function<void(TForm1&)>& act)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<TForm1*>(w); main && main->isVisible() && !QApplication::activeModalWidget()) {
                timer.stop();
                act(*main);
                return;
            }
    });
    timer.start(20);
    return runPlix(*qApp);
}

} // namespace

class BackupTests : public QObject {
    Q_OBJECT

private slots:
    void backupOntoADiskThatFillsUp()
    {
        TestHome home;
        const QString store = makeStore(home.path(), 200, 10);
        const QString dest = home.file(QStringLiteral("pendrive"));
        SmallDisk disk(dest, 64 * 1024);
        // An earlier copy on the small disk.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::copy(makeStore(elsewhere.path(), 1, 1), QDir(dest).filePath(QStringLiteral("zarnel.db"))));
        const QByteArray earlier = fileDigest(QDir(dest).filePath(QStringLiteral("zarnel.db")));
        {
            // A first start and close: what plix adds to any store it opens.
            ScriptedDialogs settle;
            QCOMPARE(runPlixAnd([](TForm1& w) { w.close(); }), 0);
        }
        const QByteArray storeBefore = fileDigest(store);
        const QMap<QString, QByteArray> destBefore = folderDigest(dest);

        ScriptedDialogs dialogs;
        dialogs.fallback = [&](const DialogCall& c) -> QVariant {
            if (c.kind == DialogCall::SaveFile)
                return QDir(dest).filePath(QStringLiteral("backup.dat"));
            return int(c.buttons & Yes ? Yes : Ok); // replace the earlier copy
        };
        const int status = runPlixAnd([&](TForm1& w) {
            disk.engage();
            w.Backup1Click();
        });
        disk.release();

        QCOMPARE(status, 0);
        QList<DialogCall> errors;
        for (const DialogCall& c : dialogs.calls())
            if (c.icon == MsgIcon::Critical)
                errors << c;
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first().text;
        qInfo("%s", qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral("Não foi possível efetuar o backup em \"%1").arg(dest)), qPrintable(text));
        QVERIFY2(text.contains(disk.mounted() ? QStringLiteral("o disco está cheio")
                                              : QStringLiteral("gravação no disco")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Os dados do sistema não foram alterados.")), qPrintable(text));
        const QString english = englishIn(QString(text).remove(dest));
        QVERIFY2(english.isEmpty(), qPrintable(english));
        QCOMPARE(folderDigest(dest), destBefore);
        QCOMPARE(fileDigest(QDir(dest).filePath(QStringLiteral("zarnel.db"))), earlier);
        QCOMPARE(fileDigest(store), storeBefore);
        QCOMPARE(rowsIn(store, QStringLiteral("maval")), 200);
    }
};

QObject* makeBackupTests() { return new BackupTests; }

#include "tst_backup.moc"
