/*
 * Checks that installQtPortuguese loads Qt's own Portuguese texts and changes nothing when the
 * folder it is given holds no catalogue. Qt runs the slots in the order they are declared, so the
 * missing-catalogue case runs before any translator is installed. The data-driven test installs
 * the catalogue once, and the file dialog test relies on that translator still being installed.
 * Each check looks up a context and an English source text through QCoreApplication::translate, or
 * reads the label texts of a Qt-drawn file dialog.
 */
#include "common/Translations.h"
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void missingCatalogueChangesNothing();
    void qtTextsSpeakPortuguese_data();
    void qtTextsSpeakPortuguese();
    void fileDialogShowsThem();
};

void TestTranslations::missingCatalogueChangesNothing()
{
    // An empty temporary folder has no catalogue to load, so the install must fail and "Look in:"
    // must come back in English.
    QTemporaryDir empty;
    QVERIFY(!installQtPortuguese(*qApp, empty.path()));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

void TestTranslations::qtTextsSpeakPortuguese_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QString>("portuguese");
    QTest::newRow("file dialog folder") << QByteArray("QFileDialog") << QByteArray("Look in:") << QStringLiteral("Procurar em:");
    QTest::newRow("file dialog name") << QByteArray("QFileDialog") << QByteArray("File &name:") << QStringLiteral("&Nome do arquivo:");
    QTest::newRow("file dialog all files") << QByteArray("QFileDialog") << QByteArray("All Files (*)") << QStringLiteral("Todos os arquivos (*)");
    QTest::newRow("print dialog printer") << QByteArray("QPrintDialog") << QByteArray("Print") << QStringLiteral("Imprimir");
    QTest::newRow("save button") << QByteArray("QPlatformTheme") << QByteArray("Save") << QStringLiteral("Salvar");
}

void TestTranslations::qtTextsSpeakPortuguese()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, english);
    QFETCH(QString, portuguese);
    // Being static, the install runs once for all data rows instead of once per row. On failure,
    // the message shows the folder that was searched.
    static const bool installed = installQtPortuguese(*qApp);
    QVERIFY2(installed, qPrintable(qtTranslationsFolder()));
    QCOMPARE(QCoreApplication::translate(context.constData(), english.constData()), portuguese);
}

void TestTranslations::fileDialogShowsThem()
{
    QFileDialog d(nullptr, QStringLiteral("Selecione o destino do backup"), QDir::tempPath());
    // Only Qt's own widget dialog has the named child labels looked up below. Its texts come from
    // the translator installed by qtTextsSpeakPortuguese, so this test fails if run alone.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    auto* lookIn = d.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* name = d.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(lookIn && name);
    QCOMPARE(lookIn->text(), QCoreApplication::translate("QFileDialog", "Look in:"));
    // Comparing against translate alone would pass even with no translator installed, because both
    // sides would then stay in English.
    QVERIFY(lookIn->text() != QStringLiteral("Look in:"));
    QVERIFY(name->text() != QStringLiteral("File &name:"));
}

int runTranslationTests(int argc, char** argv)
{
    TestTranslations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_translations.moc"
