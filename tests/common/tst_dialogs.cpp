/*
 * Runs the real dialogs of QtDialogs against a timer that finds each modal window from inside its
 * event loop, records what the test needs and rejects it, so the blocking calls return with no
 * user. The cases cover how carriage returns become line breaks for display, the input prompt's
 * label and width, and whether each kind of dialog gets the stay-on-top flag exactly when a
 * stay-on-top window is showing.
 */
#include "common/QtDialogs.h"
#include "common/WindowStacking.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace zarnel;

namespace {

// Runs f on the next modal window once its own event loop runs, then closes
// it whatever f did; gives up after 5 s so a dialog that never comes cannot
// hang the run.
void onModal(const std::function<void(QWidget*)>& f)
{
    // Parented to qApp rather than to a local, so it lives until it deletes itself.
    auto* timer = new QTimer(qApp);
    // Shared so the lambda, which is not mutable, can still count; 500 tries at 10 ms give the 5 s
    // limit.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500)
            return;
        // Stops the polling once a dialog is found or the tries run out.
        timer->deleteLater();
        if (!modal)
            return;
        f(modal);
        // Rejecting a QDialog makes its blocking call return.
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    });
    timer->start(10);
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void lineBreaksForDisplay_data();
    void lineBreaksForDisplay();
    void inputPromptBreaksAtCarriageReturn();
    void inputIsWideEnoughForItsCaption();
    void questionsRiseAboveStayOnTopWindows_data();
    void questionsRiseAboveStayOnTopWindows();
};

// textForDisplay turns each CR, or CR LF pair, into one LF and leaves other text alone.
void TestDialogs::lineBreaksForDisplay_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("cr lf is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("line feed stays") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("lf cr is two") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("trailing") << QStringLiteral("a\r") << QStringLiteral("a\n");
    QTest::newRow("none") << QStringLiteral("Data") << QStringLiteral("Data");
}

void TestDialogs::lineBreaksForDisplay()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QCOMPARE(textForDisplay(given), shown);
}

void TestDialogs::inputPromptBreaksAtCarriageReturn()
{
    QtDialogs real;
    QString label;
    onModal([&](QWidget* w) {
        if (auto* d = qobject_cast<QInputDialog*>(w))
            label = d->labelText();
    });
    const auto answer = real.input(nullptr, QStringLiteral("Teste 12"),
                                   QStringLiteral("Data incorreta: 31/ 4/2005.\rInforme uma data válida: "), QString());
    // The dialog was rejected, so no answer comes back.
    QVERIFY(!answer);
    QCOMPARE(label, QStringLiteral("Data incorreta: 31/ 4/2005.\nInforme uma data válida: "));
}

void TestDialogs::inputIsWideEnoughForItsCaption()
{
    QtDialogs real;
    const QString caption = QStringLiteral("Metros da primeira parcial (Ou 0 para definir depois):");
    int width = 0;
    int captionWidth = 0;
    onModal([&](QWidget* w) {
        width = w->width();
        QFont bold = w->font();
        bold.setBold(true);
        captionWidth = QFontMetrics(bold).horizontalAdvance(caption);
    });
    real.input(nullptr, caption, QStringLiteral("Avaliação N.12"), QString());
    // The dialog must be wider than the caption measured in a bold version of its own font.
    QVERIFY2(width > captionWidth, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(captionWidth)));
}

void TestDialogs::questionsRiseAboveStayOnTopWindows_data()
{
    QTest::addColumn<int>("kind"); // 0 message, 1 input, 2 save file
    QTest::addColumn<bool>("stayOnTopShown");
    for (int kind = 0; kind < 3; ++kind) {
        const char* names[] = {"message", "input", "save"};
        QTest::addRow("%s beside a stay-on-top window", names[kind]) << kind << true;
        QTest::addRow("%s alone", names[kind]) << kind << false;
    }
}

void TestDialogs::questionsRiseAboveStayOnTopWindows()
{
    QFETCH(int, kind);
    QFETCH(bool, stayOnTopShown);
    QWidget main;
    main.resize(800, 600);
    main.show();
    // A stay-on-top tool window, shown only in some rows; stayOnTopWindowShown must report it
    // exactly then.
    QWidget capture(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    capture.resize(230, 75);
    if (stayOnTopShown)
        capture.show();
    QVERIFY(stayOnTopWindowShown() == stayOnTopShown);

    QtDialogs real;
    bool seen = false;
    Qt::WindowFlags flags;
    onModal([&](QWidget* w) {
        seen = true;
        flags = w->windowFlags();
    });
    if (kind == 0)
        real.message(&main, QStringLiteral("Atenção"), QStringLiteral("Deseja verificar os dados antes de salvar?"),
                     MsgIcon::Question, Yes | No | Cancel);
    else if (kind == 1)
        real.input(&main, QStringLiteral("Teste 3"), QStringLiteral("Metros da primeira parcial (Ou 0 para definir depois):"),
                   QStringLiteral("0"));
    else
        real.saveFile(&main, QStringLiteral("Selecione o destino do backup"), QDir::tempPath(),
                      QStringLiteral("backup.dat"), QString());
    QVERIFY(seen);
    // Messages, inputs and save-file dialogs alike carry the stay-on-top flag exactly when such a
    // window was showing.
    QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), stayOnTopShown);
}

int runDialogsTests(int argc, char** argv)
{
    TestDialogs t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialogs.moc"
