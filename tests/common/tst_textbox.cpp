// The text box: a borderless modal window with the text read-only in the
// fixed-pitch font and an OK button that closes it.
#include "ModalDriver.h"
#include "common/TextBox.h"
#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class TextBoxTests : public QObject {
    Q_OBJECT
private slots:
    void layout()
    {
        TextBoxWindow box(QStringLiteral("Média de 3 avaliações\nM/S  5,73"));
        // Fixed geometry: a 530×120 window, the text field over the top 100 pixels and a 48×16 OK
        // button centred, since (530 − 48) / 2 = 241, at y 102.
        QCOMPARE(box.size(), QSize(530, 120));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(box.isModal());
        QCOMPARE(box.textField()->geometry(), QRect(0, 0, 530, 100));
        QVERIFY(box.textField()->isReadOnly());
        QCOMPARE(box.textField()->toPlainText(), QStringLiteral("Média de 3 avaliações\nM/S  5,73"));
        // QFontInfo gives the family actually resolved, so this fails where that font is not
        // installed.
        QCOMPARE(QFontInfo(box.textField()->font()).family(), QStringLiteral("Liberation Mono"));
        QCOMPARE(box.textField()->font().pointSize(), 10);
        QCOMPARE(box.okButton()->geometry(), QRect(241, 102, 48, 16));
        QCOMPARE(box.okButton()->text(), QStringLiteral("OK"));
    }

    void closesWithOk()
    {
        QPointer<QWidget> seen;
        QString shown;
        // The callback gets the modal dialog once it is shown; ShowTextBox returns only after the
        // click closes it.
        onModal([&](QDialog* d) {
            auto* box = qobject_cast<TextBoxWindow*>(d);
            seen = box;
            if (box) {
                shown = box->textField()->toPlainText();
                QTest::mouseClick(box->okButton(), Qt::LeftButton);
            }
        });
        ShowTextBox(QStringLiteral("texto"));
        QCOMPARE(shown, QStringLiteral("texto"));
        // The QPointer turns null when the box is deleted, so ShowTextBox destroys the box rather
        // than hiding it.
        QVERIFY(!seen); // shown, then destroyed
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TextBoxWindow*>(w));
    }
};

int runTextBoxTests(int argc, char** argv)
{
    TextBoxTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_textbox.moc"
