// Reading capture messages byte by byte, and the encoder that the
// simulator uses writing the same layout back.
#include "CaptureMessage.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include <QTest>

using namespace zarnel;

namespace {
// Header bytes 0..20 as hex, then records; a trailing byte closes the message.
QByteArray message(const char* header, const char* records = "")
{
    // The hex strings are decoded with spaces ignored, and one zero byte is added after the
    // records. A header plus one 6-byte record therefore comes to 21 + 6 + 1 = 28 bytes, the size
    // the encoder writes for a one-record message.
    return QByteArray::fromHex(header) + QByteArray::fromHex(records) + QByteArray(1, '\0');
}
} // namespace

class MessageTests : public QObject {
    Q_OBJECT

private slots:
    // The columns above the first row map each byte run. Bytes 3-4 are the little-endian length L
    // ("1600" gives 22). Bytes 6-7 and 14-15 are big-endian. Each record is sensor, metres,
    // minutes, seconds and a two-byte millisecond count.
    void decodesLayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("header"); // test, protocol, day, month, year, group, intervals, athlete
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("first");  // sensor, metres, ms of record 0

        //                                type  -- L    -  test prot d  m  y  grp ipr athl  ------ bytes 19-20
        QTest::newRow("data header, one record")
            << message("00 0000 1600 00 000c 03 0e 03 18 02 04 012c 000000 0000", "01 0a 00 01 015e")
            << 0 << 22 << QList<int>{12, 3, 14, 3, 24, 2, 4, 300} << 1 << QList<int>{1, 10, 1350};
        // In protocol 8 the record's third byte is the sensor's high byte. So 2c with 01 gives
        // sensor 300, and the time has no minutes: 2 s + 0x64 ms = 2100.
        QTest::newRow("protocol 8: two-byte sensor number")
            << message("00 0000 1600 00 0007 08 01 01 18 01 01 0001 000000 0000", "2c 0a 01 02 0064")
            << 0 << 22 << QList<int>{7, 8, 1, 1, 24, 1, 1, 1} << 1 << QList<int>{300, 10, 2100};
        // The same record bytes read with a single-byte sensor give sensor 44 and 1 min 2 s 100 ms
        // = 62100 ms.
        QTest::newRow("same record, other protocol: minutes")
            << message("00 0000 1600 00 0007 03 01 01 18 01 01 0001 000000 0000", "2c 0a 01 02 0064")
            << 0 << 22 << QList<int>{7, 3, 1, 1, 24, 1, 1, 1} << 1 << QList<int>{44, 10, 62100};
        // Only protocol 8 switches to the two-byte sensor. 136 has the same low bits as 8 but
        // still reads the third byte as minutes.
        QTest::newRow("protocol 136 is not two-byte")
            << message("00 0000 1600 00 0007 88 01 01 18 01 01 0001 000000 0000", "2c 0a 00 02 0064")
            << 0 << 22 << QList<int>{7, 136, 1, 1, 24, 1, 1, 1} << 1 << QList<int>{44, 10, 2100};
        QTest::newRow("big-endian test and athlete numbers")
            << message("00 ffff 1000 ff 1234 81 1f 0c 63 ff ff ffff ffffff ffff")
            << 0 << 16 << QList<int>{4660, 129, 31, 12, 99, 255, 255, 65535} << 0 << QList<int>{};
        // L 21 is below what one record needs, so the five bytes after the header are not counted
        // as a record.
        QTest::newRow("L 21 carries no record")
            << message("00 0000 1500 00 0001 00 01 01 01 01 01 0001 000000 0000", "0100000000")
            << 0 << 21 << QList<int>{1, 0, 1, 1, 1, 1, 1, 1} << 0 << QList<int>{};
        // L 46 would describe several records, but only one record's bytes follow the header. The
        // count is held to what the bytes hold.
        QTest::newRow("L claims more records than the bytes hold")
            << message("00 0000 2e00 00 0001 00 01 01 01 01 01 0001 000000 0000", "03 05 00 00 03e8")
            << 0 << 46 << QList<int>{1, 0, 1, 1, 1, 1, 1, 1} << 1 << QList<int>{3, 5, 1000};
        QTest::newRow("end of test") << QByteArray::fromHex("020000000000") << 2 << 0 << QList<int>{} << 0
                                     << QList<int>{};
        QTest::newRow("type 7") << QByteArray::fromHex("070000000000") << 7 << 0 << QList<int>{} << 0
                                << QList<int>{};
    }

    // Each row decodes its bytes through MessageView alone. Header fields are compared only where
    // the row gives them, so control messages are checked for type, length and count only.
    void decodesLayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QList<int>, header);
        QFETCH(int, records);
        QFETCH(QList<int>, first);

        const MessageView m(reinterpret_cast<const uchar*>(bytes.constData()), int(bytes.size()));
        QCOMPARE(m.type(), type);
        QCOMPARE(m.length(), length);
        QCOMPARE(m.recordCount(), records);
        if (!header.isEmpty()) {
            const QList<int> got{m.testNumber(), m.protocol(), m.day(), m.month(),
                                 m.year(), m.group(), m.intervalsPerRun(), m.athlete()};
            QCOMPARE(got, header);
        }
        if (!first.isEmpty()) {
            // The two-byte flag is chosen by the caller from the protocol. MessageView is not left
            // to infer it.
            const SensorRecord r = m.record(0, m.protocol() == 8);
            QCOMPARE((QList<int>{r.sensor, r.metres, r.timeMs}), first);
        }
    }

    void bytesPastTheCopyReadAsZero()
    {
        // Only the first 4 bytes are passed in. Reads that fall at byte 4 or later must yield zero
        // rather than touch the rest of the buffer.
        const QByteArray b = QByteArray::fromHex("00000010000000");
        const MessageView m(reinterpret_cast<const uchar*>(b.constData()), 4);
        QCOMPARE(m.length(), 0x10); // byte 4 lies past the 4 bytes at hand
        QCOMPARE(m.testNumber(), 0);
        QCOMPARE(m.recordCount(), 0);
    }

    // The times are chosen at the limits of each field. 255 min, 255 s and 65535 ms is the largest
    // cable time. Protocol 8 gives up minutes, so its largest time is 255 s plus 65535 ms.
    void encoderWritesWhatTheReaderReads_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<qint64>("timeMs");
        QTest::newRow("cable, minutes") << 3 << 255 << qint64(15 * 60000 + 7 * 1000 + 123);
        QTest::newRow("reaction time") << 3 << 0 << qint64(187);
        QTest::newRow("longest cable time") << 3 << 1 << qint64(255LL * 60000 + 255 * 1000 + 65535);
        QTest::newRow("protocol 8, sensor 3000") << 8 << 3000 << qint64(2100);
        QTest::newRow("protocol 8, long time") << 8 << 65535 << qint64(255LL * 1000 + 65535);
    }

    // A round trip: whatever the encoder writes, MessageView must read back unchanged. The size
    // and L also fix the layout at 28 bytes with L = 22.
    void encoderWritesWhatTheReaderReads()
    {
        QFETCH(int, protocol);
        QFETCH(int, sensor);
        QFETCH(qint64, timeMs);
        TestHeader h{4660, protocol, 31, 12, 24, 7, 3, 65535};
        const RecordSpec r{sensor, 35, timeMs};
        const QByteArray b = encodeDataMessage(h, std::span(&r, 1));
        QCOMPARE(b.size(), 28);
        const MessageView m(reinterpret_cast<const uchar*>(b.constData()), int(b.size()));
        QCOMPARE(m.type(), 0);
        QCOMPARE(m.length(), 22);
        QCOMPARE(m.recordCount(), 1);
        QCOMPARE((QList<int>{m.testNumber(), m.protocol(), m.day(), m.month(), m.year(), m.group(),
                             m.intervalsPerRun(), m.athlete()}),
                 (QList<int>{4660, protocol, 31, 12, 24, 7, 3, 65535}));
        const SensorRecord got = m.record(0, protocol == 8);
        QCOMPARE(got.sensor, sensor);
        QCOMPARE(got.metres, 35);
        QCOMPARE(qint64(got.timeMs), timeMs);
    }

    void encoderRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("metres");
        QTest::addColumn<qint64>("timeMs");
        QTest::newRow("two-byte sensor without protocol 8") << 3 << 256 << 10 << qint64(1000);
        QTest::newRow("metres above 255") << 3 << 1 << 256 << qint64(1000);
        QTest::newRow("protocol 8 has no minutes") << 8 << 1 << 10 << qint64(255LL * 1000 + 65536);
        QTest::newRow("negative time") << 3 << 1 << 10 << qint64(-1);
    }

    // recordProblem reports why a record does not fit. encodeDataMessage must refuse the same
    // record by throwing, so a simulator cannot emit a message the reader would misread.
    void encoderRefusesWhatDoesNotFit()
    {
        QFETCH(int, protocol);
        QFETCH(int, sensor);
        QFETCH(int, metres);
        QFETCH(qint64, timeMs);
        const RecordSpec r{sensor, metres, timeMs};
        QVERIFY(!recordProblem(r, protocol == 8).isEmpty());
        TestHeader h;
        h.protocol = protocol;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, encodeDataMessage(h, std::span(&r, 1)));
    }

    // 256 records fill the slot: 21 header bytes, 256 × 6 record bytes and one closing byte make
    // 1558. A 257th record must be refused. A control message is its type followed by five zero
    // bytes.
    void fullMessageFillsTheSlotExactly()
    {
        std::vector<RecordSpec> records(256, RecordSpec{1, 10, 1000});
        const QByteArray b = encodeDataMessage(TestHeader{}, records);
        QCOMPARE(b.size(), 1558);
        records.push_back(RecordSpec{});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, encodeDataMessage(TestHeader{}, records));
        QCOMPARE(encodeControlMessage(3), QByteArray::fromHex("030000000000"));
    }

    // The copy is L + 6 bytes, capped at 1558. So L 16 copies 22, and any L from 1552 upward
    // copies the whole slot and no more.
    void copyNeverPassesTheSlot_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("copied");
        QTest::newRow("control") << 0 << 6;
        QTest::newRow("L 16") << 16 << 22;
        QTest::newRow("exactly a slot") << 1552 << 1558;
        QTest::newRow("one past the slot") << 1553 << 1558;
        QTest::newRow("largest length field") << 65535 << 1558;
    }

    // The slot is filled with 0xab and the copy with zeros. The last copied byte reading 0xab
    // proves the copy reached exactly that far. Even with a huge L over junk bytes, the view over
    // the copy never counts more than 256 records.
    void copyNeverPassesTheSlot()
    {
        QFETCH(int, length);
        QFETCH(int, copied);
        std::array<uchar, kSlotSize> slot{};
        slot.fill(0xab);
        slot[3] = uchar(length & 0xff);
        slot[4] = uchar(length >> 8);
        MessageCopy copy;
        copy.bytes.fill(0);
        copyMessage(slot.data(), copy);
        QCOMPARE(copy.size, copied);
        QCOMPARE(int(copy.message().size()), copied);
        QCOMPARE(copy.bytes[std::size_t(copied - 1)], uchar(0xab));
        const MessageView m(copy.message().data(), copy.size);
        QVERIFY(m.recordCount() <= 256);
    }
};

// This runs the message tests as one QTest run and returns its exit code, so the capture tests can
// be started from another entry point.
int runMessageTests(int argc, char** argv)
{
    MessageTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_messages.moc"
