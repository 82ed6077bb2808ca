// Qt's own dialogs speak Brazilian Portuguese on a machine without that
// locale (CTest runs this with LC_ALL=C.UTF-8): the application object is
// made as the programs make theirs.
#include "common/Translations.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>

using namespace zarnel;

namespace {
// The machine's, as this process had them before its application was made.
QByteArray machineLcAll;
// Kept apart from machineLcAll because an unset LC_ALL and an empty one both give an empty
// qgetenv.
bool machineHadLcAll = false;
// The name that setlocale(LC_NUMERIC, "") returns in main, taken from the environment.
QByteArray machineNumeric;
} // namespace

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void machineKeepsItsOwn()
    {
        // The environment and the C numeric locale must be as they were before the application was
        // made: the Portuguese locale is for Qt only.
        QCOMPARE(qEnvironmentVariableIsSet("LC_ALL"), machineHadLcAll);
        QCOMPARE(qgetenv("LC_ALL"), machineLcAll);
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), machineNumeric);
        char text[16];
        // C formatting still writes a point, so no comma-decimal numeric locale reached the C
        // library.
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        QCOMPARE(QByteArray(text), QByteArray("1.5"));
    }

    void qtTakesBrazilianPortuguese()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        // installQtPortuguese loaded Qt's own translations; a QFileDialog string checks it.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    }

    // What the file dialog's list shows of a folder and of a text file.
    void fileDialogListSpeaksPortuguese_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        const QDateTime when(QDate(2024, 3, 12), QTime(9, 5));
        // In QFileSystemModel, column 2 is the type and column 3 the modification date.
        QTest::newRow("folder type") << "relatorios" << 2 << QStringLiteral("Pasta");
        // The expected type comes from the MIME database at run time, so it follows whatever
        // translation is installed.
        QTest::newRow("file type") << "notas.txt" << 2
                                   << QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment();
        QTest::newRow("date") << "notas.txt" << 3 << QStringLiteral("12/03/2024 09:05");
    }
    void fileDialogListSpeaksPortuguese()
    {
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(QString, shown);
        // Refuses an expected text that still contains the English word, so an untranslated type
        // cannot pass as right.
        QVERIFY(!shown.contains(QStringLiteral("text")));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("relatorios")));
        QFile f(dir.filePath(QStringLiteral("notas.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Laboratório\n");
        QVERIFY(f.flush());
        // A fixed modification time gives a known date text, day first: 12/03/2024 09:05.
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 3, 12), QTime(9, 5)), QFileDevice::FileModificationTime));
        f.close();

        QFileDialog d(nullptr, QStringLiteral("Exportar Dados"), dir.path());
        // Qt's own widget dialog, so its QFileSystemModel child exists and can be read.
        d.setOption(QFileDialog::DontUseNativeDialog);
        auto* model = d.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex item = model->index(dir.filePath(name), column);
        QVERIFY(item.isValid());
        // QTRY because QFileSystemModel gathers file details in the background and fills columns
        // later.
        QTRY_COMPARE(model->data(item).toString(), shown);
    }
};

int main(int argc, char** argv)
{
    machineHadLcAll = qEnvironmentVariableIsSet("LC_ALL");
    machineLcAll = qgetenv("LC_ALL");
    // setlocale with "" both applies the environment's numeric locale and returns its name, read
    // before anything Portuguese is set.
    machineNumeric = std::setlocale(LC_NUMERIC, "");
    // The Portuguese system locale is in force while QApplication is built, so Qt takes pt_BR as
    // the system locale; restore then puts back what machineKeepsItsOwn checks.
    PortugueseSystemLocale portuguese;
    QApplication app(argc, argv);
    portuguese.restore();
    installQtPortuguese(app);
    TestLocale t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_locale.moc"
