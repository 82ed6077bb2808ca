// The two devices' byte streams, parsed: the timer's frames and answers in
// any pieces, junk and damaged frames; the controller's lines.
#include "device/ControllerLines.h"
#include "device/TimerFrames.h"
#include <QTest>

using namespace zarnel::service;

namespace {
// Everything the parser gives for the pieces, fed one after another, as
// text: "X1:236250" (frame), "X0:7!" (after a dropped frame), "J", "V1.1", "E1", "a5".
QStringList parsePieces(const QList<QByteArray>& pieces, char expect)
{
    // A fresh parser for each call, so nothing buffered by one data row carries into the next.
    TimerFrames p;
    // Rows that hold only frames pass char(0); the answer rows start by awaiting 'J'.
    p.expect(expect);
    QStringList out;
    for (const QByteArray& piece : pieces) {
        p.feed(piece);
        // Drains every complete item before the next piece is fed; an item split across pieces
        // comes out only once its last byte has arrived.
        while (auto item = p.next()) {
            if (const auto* f = std::get_if<TimerFrame>(&*item))
                out << QStringLiteral("X%1:%2%3").arg(f->cut ? 1 : 0).arg(f->ticks).arg(f->afterDropped ? "!" : "");
            else {
                const auto& a = std::get<TimerAnswer>(*item);
                // 'E' and 'a' answers carry one byte, shown as its number (-1 if empty); the
                // others are shown as text. For example "E" then "\x01" becomes "E1".
                QString data = a.command == 'E' || a.command == 'a' ? QString::number(a.data.isEmpty() ? -1 : uchar(a.data.at(0)))
                                                                    : QString::fromLatin1(a.data);
                out << QChar::fromLatin1(a.command) + data;
                // The driver asks one thing at a time: the next answer awaited.
                const char nextAsk[] = {'J', 'V', 'E', 'a', 0};
                // The entry after the answered command is the next one awaited: 'J' gives 'V', and
                // 'a' gives the terminating 0, so nothing more is awaited; a command not in the
                // table also gives 0.
                const char* at = std::find(nextAsk, nextAsk + 4, a.command);
                p.expect(at < nextAsk + 4 ? at[1] : 0);
            }
        }
    }
    return out;
}
} // namespace

class ProtocolTests : public QObject {
    Q_OBJECT

private slots:
    // Each row: the pieces as they are read, the answer awaited first, the items in parsePieces'
    // text form, and the count of junk bytes.
    void timerStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<char>("expect");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("junk");

        const QByteArray f1 = TimerFrames::frame(true, 236250);
        const QByteArray f2 = TimerFrames::frame(false, 2500);
        QTest::newRow("two frames at once") << QList<QByteArray>{f1 + f2} << char(0)
                                            << QStringList{"X1:236250", "X0:2500"} << 0;
        // The pieces are 1 byte, 3 bytes, the rest of f1 plus the first 2 bytes of f2, and the
        // rest of f2, so both frames span reads.
        QTest::newRow("a frame split in three reads")
            << QList<QByteArray>{f1.left(1), f1.mid(1, 3), f1.mid(4) + f2.left(2), f2.mid(2)} << char(0)
            << QStringList{"X1:236250", "X0:2500"} << 0;
        // 9 junk bytes: the 5 leading bytes plus the 4 of "junk".
        QTest::newRow("junk before and between frames")
            << QList<QByteArray>{QByteArray("\x00\xff\x13zz", 5) + f1.left(3), f1.mid(3) + "junk" + f2} << char(0)
            << QStringList{"X1:236250", "X0:2500"} << 9;
        // These five bytes count as 4 junk bytes, and the next good frame carries the afterDropped
        // mark shown as "!".
        QTest::newRow("a bad state byte drops the frame, the next one says so")
            << QList<QByteArray>{QByteArray("X\x07\x00\x01\x02", 5) + f1 + f2} << char(0)
            << QStringList{"X1:236250!", "X0:2500"} << 4;
        // A lone 'X' counts as no junk here, yet the frame after it is still marked as coming
        // after a dropped one.
        QTest::newRow("a stray X before a frame")
            << QList<QByteArray>{"X" + f1} << char(0) << QStringList{"X1:236250!"} << 0;
        // 0xFFFFFF is 16777215; the largest count in this row must come through unchanged.
        QTest::newRow("a saturated count") << QList<QByteArray>{TimerFrames::frame(true, 0xFFFFFF)} << char(0)
                                           << QStringList{"X1:16777215"} << 0;
        // The version comes in as "1." and "1" with no letter of its own and is still reported as
        // 'V', since 'V' is what is awaited after the 'J' echo.
        QTest::newRow("detection, version, state, debounce")
            << QList<QByteArray>{"J", "1.", "1", "E", QByteArray("\x01", 1), QByteArray("\x05", 1)} << 'J'
            << QStringList{"J", "V1.1", "E1", "a5"} << 0;
        // Frames between the bytes of answers are taken out whole, and the answers on either side
        // are still joined up.
        QTest::newRow("a frame inside the answers") << QList<QByteArray>{"J" + f1 + "1.1" + f2 + QByteArray("E\x00", 2)}
                                                    << 'J' << QStringList{"J", "X1:236250", "V1.1", "X0:2500", "E0"} << 0;
        // With 'J' awaited, none of "hello" is taken as an answer: all 5 bytes are junk and no
        // item is produced.
        QTest::newRow("junk instead of the echo") << QList<QByteArray>{"hello"} << 'J' << QStringList{} << 5;
    }

    // The stream is parsed twice: once by parsePieces for the items, then again here, because
    // parsePieces does not expose its parser's junk count.
    void timerStream()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(char, expect);
        QFETCH(QStringList, items);
        QFETCH(int, junk);
        QCOMPARE(parsePieces(pieces, expect), items);
        TimerFrames p;
        p.expect(expect);
        for (const QByteArray& piece : pieces) {
            p.feed(piece);
            while (auto item = p.next())
                if (const auto* a = std::get_if<TimerAnswer>(&*item))
                    p.expect(a->command == 'J' ? 'V' : a->command == 'V' ? 'E' : a->command == 'E' ? 'a' : 0);
        }
        QCOMPARE(int(p.junkBytes()), junk);
    }

    void controllerLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("parsed");
        // A line of terminal;ms;state; the rows below accept terminal 63 and refuse 64, and accept
        // state 0 and 1 but not 2.
        QTest::newRow("event") << QByteArray("3;12345;1") << "event 3 12345 1";
        // A fourth field is accepted, and the event is the same as without it.
        QTest::newRow("event with data") << QByteArray("63;7;0;batt=88") << "event 63 7 0";
        QTest::newRow("terminal out of range") << QByteArray("64;7;1") << "other";
        QTest::newRow("state 2") << QByteArray("1;7;2") << "other";
        // A negative millisecond count is refused, and so is a fifth field.
        QTest::newRow("negative ms") << QByteArray("1;-7;1") << "other";
        QTest::newRow("too many fields") << QByteArray("1;7;1;a;b") << "other";
        QTest::newRow("start line") << QByteArray("Wifi-Controller-1.4") << "start 1.4";
        // Text before the Wifi-Controller- marker is skipped; the version is everything after the
        // marker.
        QTest::newRow("start line after boot noise") << QByteArray("ets Jun 8 Wifi-Controller-2.0b") << "start 2.0b";
        QTest::newRow("terminals") << QByteArray("terminals:1;3;7;") << "terminals 1,3,7";
        // A list with no numbers is still a terminals item, not "other".
        QTest::newRow("no terminals") << QByteArray("terminals:") << "terminals ";
    }

    void controllerLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, parsed);
        const ControllerLines::Item item = ControllerLines::parse(line);
        // Anything that is not an event, a start line or a terminals list stays "other".
        QString got = QStringLiteral("other");
        if (const auto* e = std::get_if<ControllerEvent>(&item))
            got = QStringLiteral("event %1 %2 %3").arg(e->terminal).arg(e->ms).arg(e->cut ? 1 : 0);
        else if (const auto* s = std::get_if<ControllerStart>(&item))
            got = QStringLiteral("start ") + s->version;
        else if (const auto* t = std::get_if<ControllerTerminals>(&item)) {
            QStringList n;
            for (int v : t->terminals)
                n << QString::number(v);
            got = QStringLiteral("terminals ") + n.join(u',');
        }
        QCOMPARE(got, parsed);
    }

    // Lines end in CR LF or LF, arrive in pieces; junk without a line end is not kept for ever.
    void controllerLinesInPieces()
    {
        ControllerLines p;
        QStringList got;
        auto drain = [&] {
            while (auto item = p.next())
                got << (std::holds_alternative<ControllerEvent>(*item) ? QStringLiteral("event") : QStringLiteral("other"));
        };
        // No line end yet, so nothing is complete.
        p.feed("1;10");
        drain();
        QVERIFY(got.isEmpty());
        // The buffered "1;10" joins "0;1\r\n" into one event; the empty "\r\n" line yields
        // nothing, so two events in all.
        p.feed("0;1\r\n2;2000;1\n\r\n");
        drain();
        QCOMPARE(got, (QStringList{"event", "event"}));
        // 5000 bytes without a line end: together with the following "\n" they come out as one
        // "other" item, and the event after it is still parsed.
        p.feed(QByteArray(5000, 'z'));
        p.feed("\n3;3000;1\n");
        // Cleared first, so only the items of the last two feeds are counted.
        got.clear();
        drain();
        QCOMPARE(got, (QStringList{"other", "event"}));
    }
};

// Runs all slots of ProtocolTests; qExec returns 0 only when every test passed.
int runProtocolTests(int argc, char** argv)
{
    ProtocolTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_protocols.moc"
