/*
 * Tests the simulated boot loader by feeding it encoded request frames and checking its replies
 * and memory. A frame is built as a header (command, count, address) plus data, and replies are
 * decoded back into payloads. The cases cover flash writes that only clear bits, row erase, the
 * protected boot block, malformed or split input, the EEPROM run flag with reset, and an Intel HEX
 * dump that is checked by both HexFileAccess and srec_info.
 */
#include "BootFrame.h"
#include "HexFileAccess.h"
#include "SimBootLoader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The simulated boot loader's memory model, fed frames directly.
class TestSimBootLoader : public QObject
{
    Q_OBJECT

    static QByteArray Request(quint8 Command, quint8 Count, quint32 Address, const QByteArray& Data = {})
    {
        return BootFrame::Encode(BootFrame::Header(Command, Count, Address) + Data);
    }

    static QByteArray Payload(const QByteArray& Reply)
    {
        BootFrame::Decoder D;
        return D.Feed(Reply) == BootFrame::Decoder::Status::Complete ? D.Payload() : QByteArray("<none>");
    }

private Q_SLOTS:
    void FlashWritesOnlyClearBitsAndEraseSetsThem()
    {
        SimBootLoader Sim;
        // A write ANDs the new bytes into flash: 0xF0 & 0x3C = 0x30, 0x0F & 0x3C = 0x0C, and 0x05
        // & 0xFF leaves 0x05.
        QVERIFY(!Sim.Receive(Request(2, 1, 0x900, QByteArray("\xF0\x0F\x05\x04\x0F\xFF\xFF\xFF", 8))).isEmpty());
        Sim.Receive(Request(2, 1, 0x900, QByteArray("\x3C\x3C\xFF\xFF\xFF\xFF\xFF\xFF", 8)));
        QCOMPARE(Sim.ProgramByte(0x900), quint8(0x30));
        QCOMPARE(Sim.ProgramByte(0x901), quint8(0x0C));
        QCOMPARE(Sim.ProgramByte(0x902), quint8(0x05));
        // The reply echoes command 1, count 3 and the address with its low byte first (02 09 00),
        // followed by the three bytes stored at 0x902 to 0x904.
        QCOMPARE(Payload(Sim.Receive(Request(1, 3, 0x902))), QByteArray("\x01\x03\x02\x09\x00\x05\x04\x0F", 8));
        Sim.Receive(Request(3, 1, 0x93F)); // the row holding 0x93F is 0x900-0x93F
        QCOMPARE(Sim.ProgramByte(0x900), quint8(0xFF));
    }

    void BootBlockIsProtected()
    {
        SimBootLoader Sim;
        const quint8 Before = Sim.ProgramByte(0x7C0);
        // Neither the erase nor the write of zeros may change the byte at 0x7C0.
        Sim.Receive(Request(3, 1, 0x7C0));
        Sim.Receive(Request(2, 1, 0x7C0, QByteArray(8, '\0')));
        QCOMPARE(Sim.ProgramByte(0x7C0), Before);
    }

    void MalformedRequestsGetNoReply_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::newRow("bad checksum") << QByteArray("\x0F\x0F\x00\x02\x01\x04", 6);
        // Above, a count of 1 went with 8 data bytes, so a count of 2 with only 8 bytes is short.
        QTest::newRow("write with too few bytes") << Request(2, 2, 0x900, QByteArray(8, '\0'));
        QTest::newRow("unknown command") << Request(9, 1, 0);
        // mid(2) drops the first two bytes of an otherwise good frame.
        QTest::newRow("no start") << Request(1, 1, 0x800).mid(2);
    }

    void MalformedRequestsGetNoReply()
    {
        QFETCH(QByteArray, Bytes);
        SimBootLoader Sim;
        QCOMPARE(Sim.Receive(Bytes), QByteArray());
        // and the next good request is still understood
        QCOMPARE(Payload(Sim.Receive(BootFrame::Encode(QByteArray("\x00\x02", 2)))), QByteArray("\x00\x02\x05\x01", 4));
    }

    void BytesMayArriveOneByOne()
    {
        SimBootLoader Sim;
        // An extra start byte is placed in front, and the frame is then fed one byte at a time,
        // with the replies concatenated.
        const QByteArray Frame = BootFrame::Stx + Request(4, 2, 0x3FE);
        QByteArray Reply;
        for (const char c : Frame)
            Reply += Sim.Receive(QByteArray(1, c));
        QCOMPARE(Payload(Reply), QByteArray("\x04\x02\xFE\x03\x00\xFF\xFF", 7));
    }

    void RunModeAndReset()
    {
        SimBootLoader Sim;
        Sim.EnterBootMode();
        // A reset while the run flag byte is still erased does not request run mode.
        Sim.Receive(BootFrame::Encode(QByteArray("\x00\x00", 2)));
        QVERIFY(!Sim.RunRequested());
        // A zero written through command 5 at 0x7FFF is read back as EepromByte(0x3FF).
        Sim.Receive(Request(5, 1, 0x7FFF, QByteArray(1, '\0')));
        QCOMPARE(Sim.EepromByte(0x3FF), quint8(0));
        Sim.Receive(BootFrame::Encode(QByteArray("\x00\x00", 2)));
        QVERIFY(Sim.RunRequested());
        // EnterBootMode clears the run request and erases the run flag byte back to 0xFF.
        Sim.EnterBootMode();
        QVERIFY(!Sim.RunRequested());
        QCOMPARE(Sim.EepromByte(0x3FF), quint8(0xFF));
    }

    // The memory dump is Intel HEX that both our check and srecord accept.
    void DumpIsValidIntelHex()
    {
        SimBootLoader Sim;
        Sim.SetProgramByte(0x0810, 0xCE);
        Sim.SetProgramByte(0x0811, 0x02);
        Sim.SetEepromByte(0x3FE, 0x5A);
        // The version is read low byte first from 0x0810: 0xCE + 0x02 × 256 = 718.
        QCOMPARE(Sim.FirmwareVersion(), 718);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("dump.hex"));
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Sim.DumpIntelHex());
        File.close();
        QCOMPARE(HexFileAccess::ValidateHexFile(Path), 1);
        QProcess Info;
        // srec_info is an independent reader of the dump; it must exit with 0 and list the three
        // address ranges checked below.
        Info.start(QStringLiteral("srec_info"), {Path, QStringLiteral("-intel")});
        QVERIFY(Info.waitForFinished(30000));
        QCOMPARE(Info.exitCode(), 0);
        const QByteArray Text = Info.readAllStandardOutput();
        QVERIFY2(Text.contains("000000 - 0007FF") && Text.contains("000810 - 00081F") && Text.contains("F003F0 - F003FF"), Text.constData());
    }
};

QTEST_GUILESS_MAIN(TestSimBootLoader)
#include "tst_SimBootLoader.moc"
