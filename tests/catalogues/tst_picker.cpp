// The group and athlete picker: beside a capture as "concap", and as the
// modal chooser opened exactly over it.
#include "CatalogueFixture.h"
#include "ModalDriver.h"
#include "catalogues/Picker.h"
#include "data/DBGrid.h"
#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Tests the picker window TForm6 in its two uses: the non-modal "concap" window that
// openCapturePicker opens beside a capture, and the modal chooser that chooseFromPicker runs over
// it. PickerFixture seeds three athletes (ANA, BRUNO, CARLA, numbered in that order) and two
// groups, so tests can rely on fixed rows and keys. For modal tests, a callback registered with
// onModal drives the open dialog and ends by closing it in one of the ways under test; the call to
// chooseFromPicker comes after it. Each test builds its own fixture and owner widget, so nothing
// carries over between tests.
struct PickerFixture : CatalogueFixture {
    PickerFixture()
    {
        // The order sets the keys and rows: ANA is key 1 at row 0, BRUNO key 2 at row 1, CARLA key
        // 3 at row 2. The search and Enter/Esc tests depend on this.
        for (const char* n : {"ANA", "BRUNO", "CARLA"})
            addAthlete(n);
        // Two groups with the same season label; howTheChooserCloses expects the second one to
        // carry Grupo 2.
        for (const char* g : {"SUB-15", "SUB-17"})
            addGroup(g, "2024");
    }
};

} // namespace

class PickerTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the capture window's fixed shape: shown, not modal, always on top, 162×488, with the
    // athletes box visible and both bottom panels hidden.
    void captureWindowBesideTheScreenEdge()
    {
        PickerFixture fx;
        QWidget owner;
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        QVERIFY(concap->isVisible());
        QVERIFY(!concap->isModal());
        QCOMPARE(findCapturePicker(), concap);
        QCOMPARE(concap->objectName(), QString("concap"));
        QCOMPARE(concap->windowTitle(), QString("F3 - Pesquisa / F4 - Próximo)"));
        QVERIFY(concap->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(concap->size(), QSize(162, 488));
        QCOMPARE(concap->findChild<QGroupBox*>("grupos")->height(), 225);
        QVERIFY(concap->findChild<QGroupBox*>("avaliados")->isVisible());
        QVERIFY(!concap->findChild<QWidget*>("Panel1")->isVisible());
        QVERIFY(!concap->findChild<QWidget*>("Panel4")->isVisible());
        const QRect screen = concap->screen()->geometry();
        const QRect frame = concap->frameGeometry();
        QCOMPARE(frame.right(), screen.right());
        // The vertical centre is computed from the screen height alone, so this assumes the
        // screen's top is 0. For example, a 1080-high screen and a 520-high frame give a top of
        // 280.
        QCOMPARE(frame.top(), (screen.height() - frame.height()) / 2);
        // The close box hides it; the capture stop destroys it later.
        concap->close();
        QVERIFY(!concap->isVisible());
        // The close box only hides the window, and the finder keeps returning it.
        QCOMPARE(findCapturePicker(), concap);
        delete concap;
        // Deleting the window is what makes the finder return null again.
        QCOMPARE(findCapturePicker(), nullptr);
    }

    // Columns as wide as their fields' display widths: a long name reads
    // whole and the narrow window scrolls sideways to the columns beyond it.
    void columnsKeepTheirDisplayWidths()
    {
        PickerFixture fx;
        // A fourth athlete whose name is wider than the window; it lands at row 3, after the
        // fixture's three.
        fx.addAthlete("LARISSA ALMEIDA DE SOUZA", QDate(2004, 5, 6), "F", "LALA");
        QWidget owner;
        std::unique_ptr<TForm6> concap(
            openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner));
        // Column widths and scroll-bar visibility are only final once the window has been exposed.
        QVERIFY(QTest::qWaitForWindowExposed(concap.get()));
        for (DBGrid* grid : {concap->groupsGrid(), concap->athletesGrid()}) {
            QVERIFY(grid->columnWidth(0) < grid->columnWidth(1)); // the number column is narrow
            QVERIFY(grid->horizontalScrollBar()->isVisible());
        }
        DBGrid* grid = concap->athletesGrid();
        const QString longName = grid->model().index(3, 1).data().toString();
        QCOMPARE(longName, QString("LARISSA ALMEIDA DE SOUZA"));
        // The whole name fits inside column 1. That column is therefore wider than the 162-pixel
        // window, which is why the horizontal scroll bar shows.
        QVERIFY(grid->fontMetrics().horizontalAdvance(longName) < grid->columnWidth(1));
        // Wide columns scroll inside the window and do not grow it.
        QCOMPARE(concap->size(), QSize(162, 488));
    }

    // A title wider than its column is drawn as its elided text, ending in
    // an ellipsis, not centred and cut at both ends ("pelido").
    void titlesAreElidedInsideTheirColumns()
    {
        PickerFixture fx;
        QWidget owner;
        std::unique_ptr<TForm6> concap(
            openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner));
        QVERIFY(QTest::qWaitForWindowExposed(concap.get()));
        for (DBGrid* grid : {concap->groupsGrid(), concap->athletesGrid()}) {
            QHeaderView* header = grid->horizontalHeader();
            // Column 2's title in each grid is expected to be too wide for 30 pixels. The first
            // check below confirms that eliding really shortened it.
            const QString title = grid->model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
            // Renders a header label, centred, into a 30-pixel-wide white image with the header's
            // own style and font, so two texts can be compared pixel by pixel.
            auto label = [header](const QString& text) {
                QStyleOptionHeader o;
                o.initFrom(header);
                o.rect = QRect(0, 0, 30, header->height());
                o.text = text;
                o.textAlignment = Qt::AlignCenter;
                QImage image(o.rect.size(), QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter p(&image);
                header->style()->drawControl(QStyle::CE_HeaderLabel, &o, &p, header);
                return image;
            };
            const QString elided = header->fontMetrics().elidedText(title, Qt::ElideRight, 30);
            QVERIFY2(elided != title && elided.endsWith(QChar(0x2026)), qPrintable(elided));
            // Identical images mean the header draws the full title exactly as it draws the
            // pre-elided text.
            QVERIFY2(label(title) == label(elided), qPrintable(title + " is not drawn as " + elided));
        }
    }

    void enterAndEscBesideACaptureChangeNothing()
    {
        PickerFixture fx;
        QWidget owner;
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        QVERIFY(QTest::qWaitForWindowActive(concap));
        // Moves to BRUNO (key 2) before the keys are sent, so any change of the current record
        // would show in the check below.
        fx.db->avaliados().findKey(2);
        // Each key goes both to the grid and to the window itself, covering handlers at either
        // level.
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(concap->athletesGrid(), k);
            QTest::keyClick(concap, k);
        }
        // Lets queued events run, so a deferred close or move would have happened before the
        // checks.
        settle();
        QVERIFY(concap->isVisible());
        QCOMPARE(fx.db->avaliados().fieldByName("Nome").asString(), QString("BRUNO"));
        // No prompt or message box was raised by any of the keys.
        QVERIFY(fx.dialogs.calls().isEmpty());
    }

    void searchKeysAndButtons()
    {
        PickerFixture fx;
        QWidget owner;
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        Table& athletes = fx.db->avaliados();
        athletes.findKey(2);
        // F4 before any F3: no word yet, nothing matches, the table ends past its end.
        QTest::keyClick(concap->athletesGrid(), Qt::Key_F4);
        // With no word, the search runs off the end: eof is set and the current record stays on
        // the last row, CARLA.
        QVERIFY(athletes.eof());
        QCOMPARE(athletes.fieldByName("Nome").asString(), QString("CARLA"));
        // Queues "r" as the answer to the text prompt that F3 opens.
        fx.dialogs.answerText("r");
        QTest::keyClick(concap->athletesGrid(), Qt::Key_F3);
        // BRUNO is found, not CARLA, so F3 searches from the top and matches case-insensitively.
        // ANA has no R.
        QCOMPARE(athletes.fieldByName("Nome").asString(), QString("BRUNO"));
        QCOMPARE(concap->athletesGrid()->currentIndex().row(), 1);
        // F4 continues from BRUNO to the next match, CARLA at row 2.
        QTest::keyClick(concap->athletesGrid(), Qt::Key_F4);
        QCOMPARE(athletes.fieldByName("Nome").asString(), QString("CARLA"));
        QCOMPARE(concap->athletesGrid()->currentIndex().row(), 2);
        // The groups' buttons search the groups with the same last word.
        fx.dialogs.answerText("17");
        // Button1 prompts again and offers the last word upper-cased, "R", as the default. The
        // queued "17" then finds SUB-17.
        QTest::mouseClick(concap->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCOMPARE(fx.db->grupos().fieldByName("Temporada").asString(), QString("SUB-17"));
        QCOMPARE(fx.dialogs.calls().last().defaultText, QString("R"));
        // Button4 repeats "17" in the groups past SUB-17 and finds nothing, so the table ends at
        // eof.
        QTest::mouseClick(concap->findChild<QPushButton*>("Button4"), Qt::LeftButton);
        QVERIFY(fx.db->grupos().eof());
        // Button3 searches the athletes with the same last word, "17".
        QTest::mouseClick(concap->findChild<QPushButton*>("Button3"), Qt::LeftButton);
        QVERIFY(athletes.eof()); // "17" is in no athlete
    }

    void chooserOpensOverConcap()
    {
        PickerFixture fx;
        QWidget owner;
        TForm6* concap = openCapturePicker(fx.db->grupos(), fx.db->avaliados(), fx.search, &owner);
        // Moves concap away from its default place. A chooser that matches its frame then follows
        // the window rather than a fixed spot.
        concap->move(concap->pos() - QPoint(40, 30));
        QRect seen;
        bool onlyAthletes = false;
        onModal([&](QDialog* d) {
            seen = d->frameGeometry();
            onlyAthletes = d->findChild<QGroupBox*>("avaliados")->isVisible()
                           && !d->findChild<QGroupBox*>("grupos")->isVisible()
                           && d->findChild<QWidget*>("Panel1")->isVisible()
                           && d->findChild<QWidget*>("Panel4")->isVisible();
            QTest::mouseClick(d->findChild<QPushButton*>("Button8"), Qt::LeftButton);
        });
        // No parent is given, yet the chooser still takes concap's exact frame.
        QVERIFY(chooseFromPicker(TForm6::List::Athletes, fx.db->grupos(), fx.db->avaliados(), fx.search, nullptr));
        QCOMPARE(seen, concap->frameGeometry());
        QVERIFY(onlyAthletes);
        // Opening and closing the chooser leaves concap shown.
        QVERIFY(concap->isVisible());
    }

    // Each row names a way to close the chooser and whether it counts as a choice. The way is a
    // button's object name, the Panel4 strip, a key, or the close box.
    void howTheChooserCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Seleciona, top") << "Button8" << true;
        QTest::newRow("Seleciona, bottom") << "Button6" << true;
        QTest::newRow("bottom strip") << "Panel4" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Retorna, top") << "Button7" << false;
        QTest::newRow("Retorna, bottom") << "Button5" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void howTheChooserCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, chosen);
        PickerFixture fx;
        // Starts on the first group, so one Down moves to the second, Grupo 2.
        fx.db->grupos().first();
        onModal([&](QDialog* d) {
            auto* picker = static_cast<TForm6*>(d);
            QVERIFY(picker->groupsGrid()->isVisible());
            QVERIFY(!picker->athletesGrid()->isVisible());
            QTest::keyClick(picker->groupsGrid(), Qt::Key_Down); // choose the second group
            if (how == "Enter")
                QTest::keyClick(picker->groupsGrid(), Qt::Key_Return);
            else if (how == "Esc")
                QTest::keyClick(picker->groupsGrid(), Qt::Key_Escape);
            else if (how == "close")
                d->close();
            else if (how == "Panel4")
                QTest::mouseClick(d->findChild<QWidget*>("Panel4"), Qt::LeftButton, {}, QPoint(2, 2));
            else
                QTest::mouseClick(d->findChild<QPushButton*>(how), Qt::LeftButton);
        });
        QCOMPARE(chooseFromPicker(TForm6::List::Groups, fx.db->grupos(), fx.db->avaliados(), fx.search, nullptr),
                 chosen);
        // Grupo 2 stays current even when the choice is cancelled, so cancelling does not move the
        // table back.
        QCOMPARE(fx.db->grupos().fieldByName("Grupo").asInteger(), 2);
    }
};

// Builds a fresh PickerTest on each call.
QObject* makePickerTest() { return new PickerTest; }
#include "tst_picker.moc"
