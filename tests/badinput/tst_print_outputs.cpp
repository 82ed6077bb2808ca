// print's outputs into folders that refuse them or fill up half-way, and
// without its viewer stub: every failure is one Portuguese error box naming
// the file; no cut file is left that could pass for a report or an export
// (an earlier file of that name stays as it was); the store keeps its bytes.
#include "HelperPath.h"
#include "BadFolders.h"
#include "StoreMaker.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "print/ColumnChooser.h"
#include "print/DataExport.h"
#include "print/ReportPackage.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

enum class Action { Report, List, DataExport, ListExport };
enum class Folder { ReadOnly, AFileInItsPlace, FillsUp };

constexpr qint64 kStubSize = 56 * 1024;
// Packages carry the stub: 8 KB are left for their text. Exports get 16 KB.
constexpr qint64 kPackageDisk = 64 * 1024;
constexpr qint64 kExportDisk = 16 * 1024;

QByteArray stubBytes()
{
    QByteArray b(int(kStubSize), '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 7 + 1);
    return b;
}

struct Printer {
    TestHome home;
    QString store = makeStore(home.path(), 200, 10);
    std::unique_ptr<TD> td = std::make_unique<TD>(home.path());
    std::unique_ptr<TForm1> form;
    QStringList started;

    void open()
    {
        form = std::make_unique<TForm1>(*td);
        form->starter = [this](const QString& p, bool) { started << p; };
        form->stubPath = home.file(QStringLiteral("mlq.dll"));
        form->show();
        form->FormCreate();
        form->grid().selectAll();
    }
};

QString actionTarget(Action a) { return a == Action::Report || a == Action::List ? "saida.exe" : "saida.sdf"; }

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Folder)

class PrintOutputTests : public QObject {
    Q_OBJECT

private slots:
    void outputRefusedOrCut_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Folder>("folder");
        const std::pair<Action, const char*> actions[] = {{Action::Report, "report"},
                                                         {Action::List, "list"},
                                                         {Action::DataExport, "data export"},
                                                         {Action::ListExport, "list export"}};
        for (const auto& [a, name] : actions) {
            QTest::addRow("%s, read-only \"relatorios\"", name) << a << Folder::ReadOnly;
            QTest::addRow("%s, a file named \"relatorios\"", name) << a << Folder::AFileInItsPlace;
            QTest::addRow("%s, the disk fills up", name) << a << Folder::FillsUp;
        }
    }

    void outputRefusedOrCut()
    {
        QFETCH(Action, action);
        QFETCH(Folder, folder);
        Printer p;
        {
            QFile stub(p.home.file(QStringLiteral("mlq.dll")));
            QVERIFY(stub.open(QIODevice::WriteOnly));
            stub.write(stubBytes());
        }
        const QString reports = p.home.file(QStringLiteral("relatorios"));
        const QString target = QDir(reports).filePath(actionTarget(action));
        const QByteArray earlier("um arquivo anterior, que deve ficar como está\r\n");
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<SmallDisk> disk;
        switch (folder) {
        case Folder::ReadOnly:
            readOnly = std::make_unique<ReadOnlyFolder>(reports);
            if (!readOnly->lock())
                QSKIP("no read-only folder can be made here: mounting is not allowed and this user writes "
                      "through permissions");
            break;
        case Folder::AFileInItsPlace: {
            QFile f(reports);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("não é uma pasta");
            break;
        }
        case Folder::FillsUp: {
            disk = std::make_unique<SmallDisk>(reports, action == Action::Report || action == Action::List
                                                            ? kPackageDisk : kExportDisk);
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
            break;
        }
        }
        p.open();
        const QByteArray storeBefore = fileDigest(p.store);
        const QMap<QString, QByteArray> reportsBefore = folderDigest(reports);

        ScriptedDialogs dialogs;
        dialogs.fallback = [&](const DialogCall& c) -> QVariant {
            if (c.kind == DialogCall::SaveFile)
                return target;
            return int(c.buttons & Yes ? Yes : Ok); // replace the earlier file, read the width
        };
        // The size limit that stands in for a small disk stops every file of
        // this process, so it starts once the list's work table is filled.
        const auto engage = [&] {
            if (disk)
                disk->engage();
        };
        p.form->runChooser = [&](Tsellis& t) {
            const int columns = action == Action::List ? 4 : t.dai()->count();
            for (int r = 0; r < columns; ++r)
                t.dai()->item(r)->setCheckState(Qt::Checked);
            t.cla()->item(0)->setCheckState(Qt::Checked);
            engage();
        };
        if (action == Action::Report || action == Action::DataExport)
            engage();
        switch (action) {
        case Action::Report: p.form->Button2Click(); break;
        case Action::List: p.form->Button5Click(); break;
        case Action::DataExport: p.form->Button1Click(); break;
        case Action::ListExport: p.form->Button7Click(); break;
        }
        if (disk)
            disk->release();

        QList<DialogCall> errors;
        for (const DialogCall& c : dialogs.calls())
            if (c.icon == MsgIcon::Critical)
                errors << c;
        QVERIFY2(errors.size() == 1, qPrintable(dialogs.texts().join(QStringLiteral(" | ")) + QStringLiteral(" size ")
                                                + QString::number(QFileInfo(target).size())));
        const QString text = errors.first().text;
        qInfo("%s", qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
        const QString english = englishIn(QString(text).remove(QDir::toNativeSeparators(target)));
        QVERIFY2(english.isEmpty(), qPrintable(english + QStringLiteral(" in: ") + text));
        switch (folder) {
        case Folder::ReadOnly:
            QVERIFY2(text.contains(QStringLiteral("protegido contra gravação"))
                         || text.contains(QStringLiteral("não há permissão")),
                     qPrintable(text));
            break;
        case Folder::AFileInItsPlace:
            QVERIFY2(text.contains(QStringLiteral("não é uma pasta")), qPrintable(text));
            break;
        case Folder::FillsUp:
            QVERIFY2(text.contains(disk->mounted() ? QStringLiteral("o disco está cheio")
                                                   : QStringLiteral("tamanho máximo")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("não foi gerado")), qPrintable(text));
            break;
        }
        // Nothing cut left behind, the earlier file whole, nothing started.
        if (folder != Folder::AFileInItsPlace)
            QCOMPARE(folderDigest(reports), reportsBefore);
        if (folder == Folder::FillsUp) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), earlier);
        }
        QVERIFY(p.started.isEmpty());
        QCOMPARE(fileDigest(p.store), storeBefore);
    }

    // Short lines, as exports and reports write them, onto a disk that fills
    // up: a write the disk takes only in part must fail the file, not leave
    // it cut and renamed into place as if complete.
    void shortLinesOntoAFullDisk_data()
    {
        QTest::addColumn<bool>("package");
        QTest::newRow("export") << false;
        QTest::newRow("report package") << true;
    }

    void shortLinesOntoAFullDisk()
    {
        QFETCH(bool, package);
        TestHome home;
        const QString folder = home.file(QStringLiteral("relatorios"));
        SmallDisk disk(folder, 16 * 1024);
        const QString target = QDir(folder).filePath(package ? QStringLiteral("r.exe") : QStringLiteral("d.sdf"));
        const QByteArray line = QByteArray("x").repeated(98) + "\r\n";
        QString error;
        disk.engage();
        try {
            if (package) {
                const QString stub = home.file(QStringLiteral("mlq.dll"));
                QFile s(stub);
                if (s.open(QIODevice::WriteOnly))
                    s.write(QByteArray(1000, 'S'));
                s.close();
                ReportPackage p(stub);
                p.starter = nullptr;
                p.BeginPackage(target);
                for (int i = 0; i < 190; ++i)
                    p.WritePackageLine(line);
                p.FinishPackage(target);
            } else {
                ExportFile f(target);
                for (int i = 0; i < 200; ++i)
                    f.write(line);
                f.commit();
            }
        } catch (const Error& e) {
            error = e.text();
        }
        disk.release();
        // 20 KB: the disk takes part of the last buffered block, not all.
        QVERIFY2(!error.isEmpty(), "20 KB went onto a 16 KB disk without an error");
        QVERIFY2(error.contains(disk.mounted() ? QStringLiteral("o disco está cheio") : QStringLiteral("tamanho máximo")),
                 qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(folderDigest(folder).size(), 0);
    }

    // Another program takes the store's write lock in exclusive locking
    // mode while print runs: print's reads go on from the write-ahead log's
    // last commit, so an export is complete and nothing waits.
    void storeLockedWhilePrintRuns()
    {
        Printer p;
        p.open();
        const QByteArray before = fileDigest(p.store);
        QProcess locker;
        locker.start(helperPath(STORE_LOCKER), {p.store});
        QVERIFY(locker.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(locker.canReadLine() || locker.state() == QProcess::NotRunning, 30000);
        QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
        ScriptedDialogs dialogs;
        const QString target = QDir(p.form->reportsFolder()).filePath(QStringLiteral("dados.sdf"));
        dialogs.answerText(target);
        p.form->Button1Click();
        locker.closeWriteChannel();
        QVERIFY(locker.waitForFinished(30000));
        QCOMPARE(dialogs.calls().size(), 1); // the save dialog only
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count(QByteArray("\r\nAvalia\xE7\xE3o\tData\t")) + 1, 200);
        QCOMPARE(fileDigest(p.store), before);
    }

    // The stub gone after start: the report is refused in Portuguese and no
    // package is written.
    void stubGoneBeforeAReport()
    {
        Printer p;
        p.open();
        ScriptedDialogs dialogs;
        const QString target = QDir(p.form->reportsFolder()).filePath(QStringLiteral("r.exe"));
        dialogs.answerText(target);
        p.form->Button2Click();
        QCOMPARE(dialogs.calls().size(), 2);
        const DialogCall& e = dialogs.calls().last();
        QCOMPARE(e.icon, MsgIcon::Critical);
        QCOMPARE(e.text, QStringLiteral("Não foi possível abrir o visualizador \"%1\": o arquivo não foi encontrado.")
                             .arg(QDir::toNativeSeparators(p.home.file(QStringLiteral("mlq.dll")))));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(folderDigest(p.form->reportsFolder()).size(), 0);
    }

    // The real program, copied into a folder without "mlq.dll": it ends
    // right after its start, without a word and with status 0.
    void realProgramWithoutItsStubEndsSilently()
    {
        TestHome home;
        makeStore(home.path(), 3, 2);
        const QString exe = home.file(QStringLiteral("print"));
        QVERIFY(QFile::copy(helperPath(PRINT_EXE), exe));
        const QByteArray before = fileDigest(home.file(QStringLiteral("zarnel.db")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 60000);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(fileDigest(home.file(QStringLiteral("zarnel.db"))), before);
        QVERIFY(QFileInfo(home.file(QStringLiteral("relatorios"))).isDir());
    }
};

QObject* makePrintOutputTests() { return new PrintOutputTests; }

#include "tst_print_outputs.moc"
