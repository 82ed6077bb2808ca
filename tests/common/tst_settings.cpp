// Settings are read as they were typed into the settings file: the decimal
// comma the windows use, a laboratory's name with a comma, quoted values.
#include "common/Settings.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("system")));
    }

    void readAsTyped_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("read");
        QTest::newRow("decimal comma") << QByteArray("Altura=1,92") << "Altura" << "1,92";
        QTest::newRow("decimal point") << QByteArray("Altura=1.92") << "Altura" << "1.92";
        QTest::newRow("spaces around") << QByteArray("Vento = -1,5 ") << "Vento" << "-1,5";
        QTest::newRow("quoted") << QByteArray("Altura=\"1,92\"") << "Altura" << "1,92";
        QTest::newRow("name with a comma")
            << QByteArray("Laboratorio=Lab. de Biomec\xc3\xa2nica, UFX") << "Laboratorio"
            << QStringLiteral("Lab. de Biomecânica, UFX");
        QTest::newRow("two commas") << QByteArray("Altura=1,9,2") << "Altura" << "1,9,2";
        QTest::newRow("plain text") << QByteArray("Avaliador=JOANA") << "Avaliador" << "JOANA";
        QTest::newRow("missing") << QByteArray("Outro=1") << "Altura" << QString();
    }
    void readAsTyped()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QString, read);
        writeUserFile("[Parametros]\n" + line + "\n");
        QCOMPARE(Settings::read(name), read);
    }

    // The machine's file (for every user of a lab's PC) is read as typed too.
    void machineFileAsTyped()
    {
        QFile::remove(userFile());
        const QString system = QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quelra.Zarnel")).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(system).path()));
        QFile f(system);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Parametros]\nTemperatura=18,5\n");
        f.close();
        QCOMPARE(Settings::read(QStringLiteral("Temperatura")), QStringLiteral("18,5"));
        QVERIFY(f.remove());
    }

    // What the suite writes comes back as written.
    void writtenComesBack()
    {
        QFile::remove(userFile());
        Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("Lab. de Biomecânica, UFX"));
        QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), QStringLiteral("Lab. de Biomecânica, UFX"));
    }

private:
    QString userFile() const
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel")).fileName();
    }
    void writeUserFile(const QByteArray& text)
    {
        QVERIFY(QDir().mkpath(QFileInfo(userFile()).path()));
        QFile f(userFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        QVERIFY(f.flush());
        // QSettings keeps a file it read until its size or time changes: each
        // case's file gets a time of its own.
        QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(++written_),
                              QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir_;
    int written_ = 0;
};

int runSettingsTests(int argc, char** argv)
{
    TestSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_settings.moc"
