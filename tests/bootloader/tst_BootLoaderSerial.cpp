/*
 * Integration tests for SerialBootLoader and BootComm over a pseudo-terminal served by SimBootPty
 * with no pacing, through a resolver that maps port number 7 to the pty's path. init builds a
 * fresh pty, library and client and opens the port at 38400 baud with a 250 ms read timeout, and
 * cleanup tears them down with the client first. The tests cover the full upgrade path, checked
 * with srec_cmp, and faults set in the simulated loader to test retries and error codes. They also
 * cover replies forged through Responder, argument checks that must send no frame, aborts, and a
 * run against a separate simulator program.
 */
#include "BootComm.h"
#include "BootFrame.h"
#include "HexFileAccess.h"
#include "SerialBootLoader.h"
#include "SimBootPty.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The serial boot loader library and the client against the simulated boot
// loader on a real pseudo-terminal.
class TestBootLoaderSerial : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    std::unique_ptr<SimBootPty> Pty;
    std::unique_ptr<SerialBootLoader> Lib;
    std::unique_ptr<BootComm> Boot;

    // Paths resolve through Boot's work folder, so other folders are reached relative to it.
    QByteArray ReadWork(const QString& Name) const
    {
        QFile File(Boot->WorkFilePath(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }

    // Sets only command, length and address, leaving the other fields at BootRequest's defaults;
    // it builds write and verify requests too.
    static BootRequest Read(quint8 Command, quint8 Length, qint32 Address)
    {
        BootRequest R;
        R.Command = Command;
        R.DataLength = Length;
        R.Address = Address;
        return R;
    }

    static int RunTool(const QStringList& Arguments, QByteArray* Output = nullptr)
    {
        QProcess Tool;
        Tool.setProcessChannelMode(QProcess::MergedChannels);
        Tool.start(Arguments.first(), Arguments.mid(1));
        // A tool that does not finish within 60 s gives -1; the output returned holds both
        // channels merged.
        if (!Tool.waitForFinished(60000))
            return -1;
        if (Output)
            *Output = Tool.readAll();
        return Tool.exitCode();
    }

private Q_SLOTS:
    void init()
    {
        Pty = std::make_unique<SimBootPty>();
        QVERIFY(Pty->IsOpen());
        // The client goes before the library it was made over.
        Boot.reset();
        // Only port number 7 resolves, to the pty's path; any other number gets an empty path.
        Lib = std::make_unique<SerialBootLoader>([this](int n) { return n == 7 ? Pty->Path() : QString(); });
        Boot = std::make_unique<BootComm>(*Lib);
        Boot->WorkFolder = Dir.filePath(QStringLiteral("work"));
        Boot->BootPortName = Pty->Path();
        Boot->BootBaudRate = 38400;
        Boot->BootReadTimeout = 250;
        // A positive handle means the port opened.
        QVERIFY(Boot->OpenPort() > 0);
    }

    void cleanup()
    {
        // The port is closed first, then the client, then the library it refers to, and the pty
        // last.
        Boot->ClosePort();
        Boot.reset();
        Lib.reset();
        Pty.reset();
    }

    void OpenByName()
    {
        SerialBootLoader Other([this](int n) { return n == 7 ? Pty->Path() : QString(); });
        // COM8 resolves to an empty path and fails, a path that does not exist fails, and without
        // a resolver COM7 cannot be opened.
        QVERIFY(Other.OpenPIC(QStringLiteral("COM8"), 19200, 1000) < 0);
        QVERIFY(Other.OpenPIC(Dir.filePath(QStringLiteral("no-such-port")), 19200, 1000) < 0);
        SerialBootLoader NoResolver;
        QVERIFY(NoResolver.OpenPIC(QStringLiteral("COM7"), 19200, 1000) < 0);
        Boot->ClosePort();
        // The name is matched without regard to case: com7 resolves like COM7.
        const qint32 h = Other.OpenPIC(QStringLiteral("com7"), 19200, 1000);
        QVERIFY(h > 0);
        BootComm ViaName(Other);
        // A BootComm given a handle opened elsewhere uses it without calling OpenPort.
        ViaName.BootPortHandle = h;
        QCOMPARE(ViaName.GetBootloaderVersion(), QStringLiteral("V1.5"));
        Other.ClosePIC(h);
    }

    // The one-button path without the window: image in, erase, write with
    // verify, read back, run mode, reset.
    void UpgradeWithShippedImage()
    {
        const QString Image = QStringLiteral(VANTELO_BIN_DIR "/Firmware/K40718.hex");
        QCOMPARE(HexFileAccess::ValidateHexFile(Image), 1);
        // The loader reports version 2.14, which the client shows as V2.14.
        Pty->Loader.SetVersion(2, 14);
        Pty->Loader.EnterBootMode();
        for (quint32 a = 0x800; a < 0x2400; ++a)
            Pty->Loader.SetProgramByte(a, 0x00); // an old application
        QCOMPARE(Boot->GetBootloaderVersion(), QStringLiteral("V2.14"));
        // EEPROM byte 0x3FE reads 0xFF before any flag has been written.
        QCOMPARE(Boot->ReadEepromByte(0x3FE), 0xFF);
        QCOMPARE(HexFileAccess::ConvertHexToMcp(Image, Boot->RegionFiles()), 1);

        // 0x7FF lies below ProgMemStart, so the erase must leave it unchanged.
        const quint8 BootBlockEnd = Pty->Loader.ProgramByte(0x7FF);
        QSignalSpy Status(Boot.get(), &BootComm::StatusText);
        QCOMPARE(Boot->EraseProgramMemory(Boot->ProgMemStart, Boot->ProgMemEnd), 1);
        // 0x2300 held a zero from the old application and must read FF after the erase.
        QCOMPARE(Pty->Loader.ProgramByte(0x2300), quint8(0xFF));
        QCOMPARE(Pty->Loader.ProgramByte(0x7FF), BootBlockEnd); // the boot block stays
        QCOMPARE(Boot->WriteMemoryFromFile(Boot->WriteBlockSize, 1, 2, Boot->ProgMemFile), 1);
        // The last status is the last line in the converted program file, 0x1FF0, not the end of
        // the range.
        QCOMPARE(Status.last().first().toString(), QStringLiteral("Writing: %1").arg(0x1FF0));
        QCOMPARE(Pty->Loader.FirmwareVersion(), 718);
        QCOMPARE(ReadWork(Boot->ErrorFile), QByteArray());

        // Read every region back and compare the device with the image using srecord.
        Boot->ProgMemFile = QStringLiteral("READ-PROGMEM.MCP");
        // A new file name keeps the converted image file apart from what is read back.
        QCOMPARE(Boot->ReadMemoryToFile(Boot->ProgMemStart, Boot->ProgMemEnd, 1, 1, Boot->ProgMemFile), 1);
        QCOMPARE(Boot->ReadMemoryToFile(Boot->EeDataStart, Boot->EeDataEnd, 1, 4, Boot->EeDataFile), 1);
        QCOMPARE(Boot->ReadMemoryToFile(Boot->ConfigStart, Boot->ConfigEnd, 1, 1, Boot->ConfigFile), 1);
        QCOMPARE(Boot->ReadMemoryToFile(Boot->UserIdStart, Boot->UserIdEnd, 1, 1, Boot->UserIdFile), 1);
        const QString Back = Dir.filePath(QStringLiteral("device.hex"));
        QCOMPARE(HexFileAccess::ConvertMcpToHex(Back, Boot->RegionFiles()), 1);
        QByteArray Diff;
        // srec_cmp exits 0 only when both images agree over 0x800..0xC000, with the image's gaps
        // filled with FF to match erased memory; its output is shown if they differ.
        QVERIFY2(RunTool({QStringLiteral("srec_cmp"), Back, QStringLiteral("-intel"), QStringLiteral("-crop"),
                          QStringLiteral("0x800"), QStringLiteral("0xC000"), Image, QStringLiteral("-intel"),
                          QStringLiteral("-crop"), QStringLiteral("0x800"), QStringLiteral("0xC000"),
                          QStringLiteral("-fill"), QStringLiteral("0xFF"), QStringLiteral("0x800"),
                          QStringLiteral("0xC000")},
                         &Diff) == 0,
                 Diff.constData());

        QVERIFY(!Pty->Loader.RunRequested());
        QCOMPARE(Boot->WriteRunModeFlag(), 1);
        // The run-mode flag lands as 0 in EEPROM byte 0x3FF, and with it set the reset starts the
        // application.
        QCOMPARE(Pty->Loader.EepromByte(0x3FF), quint8(0));
        QCOMPARE(Boot->ResetProcessor(), QString());
        QVERIFY(Pty->Loader.RunRequested());
    }

    void ResetWithoutRunModeStaysInBootLoader()
    {
        Pty->Loader.EnterBootMode();
        Boot->ResetProcessor();
        // Without the flag the unit stays in its boot loader and still answers.
        QVERIFY(!Pty->Loader.RunRequested());
        QCOMPARE(Boot->GetBootloaderVersion(), QStringLiteral("V1.5"));
    }

    void VerifyMismatchGoesToErrorFile()
    {
        QByteArray Text;
        // Four lines from 0x800 to 0x830, each of sixteen 5A bytes.
        for (quint32 a = 0x800; a < 0x840; a += 16)
            Text += BootComm::HexPad(a, 6).toLatin1() + QByteArray(" 5A").repeated(16) + "\r\n";
        QFile File(Boot->WorkFilePath(Boot->ProgMemFile));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Text);
        File.close();
        // The fault makes the verify of the third line fail, as the error file check below shows.
        Pty->Loader.SetFault(SimBootLoader::Fault::VerifyMismatch, 1, 2);
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), -101);
        // Splitting on \n leaves each line's \r, so the expected entry is the third line with its
        // CRLF restored.
        QCOMPARE(ReadWork(Boot->ErrorFile), Text.split('\n').at(2) + "\n");
        QCOMPARE(Pty->Loader.ProgramByte(0x83F), quint8(0x5A)); // every line reached the unit
    }

    void FaultyReplies_data()
    {
        QTest::addColumn<int>("Fault");
        QTest::addColumn<int>("Count");
        QTest::addColumn<int>("Result");
        QTest::addColumn<int>("Frames");
        // An EEPROM read of 4 bytes at 0x10 returns 4 on success. One corrupted reply costs one
        // retry (2 frames) and two dropped replies cost two (3 frames). Corrupting or silencing
        // every reply ends after 3 frames with BadChecksum or NoReply.
        QTest::newRow("one corrupted frame is retried") << int(SimBootLoader::Fault::CorruptReply) << 1 << 4 << 2;
        QTest::newRow("two dropped replies are retried") << int(SimBootLoader::Fault::DropReply) << 2 << 4 << 3;
        QTest::newRow("corrupted every time") << int(SimBootLoader::Fault::CorruptReply) << 3
                                              << int(BootLib::BadChecksum) << 3;
        QTest::newRow("silent") << int(SimBootLoader::Fault::Silent) << -1 << int(BootLib::NoReply) << 3;
    }

    void FaultyReplies()
    {
        QFETCH(int, Fault);
        QFETCH(int, Count);
        QFETCH(int, Result);
        QFETCH(int, Frames);
        // The stored byte lets a successful read be checked for the right data.
        Pty->Loader.SetEepromByte(0x10, 0x42);
        Pty->Loader.SetFault(SimBootLoader::Fault(Fault), Count);
        std::array<quint8, 4> Buffer{};
        QCOMPARE(int(Lib->ReadPIC(Boot->BootPortHandle, Read(4, 4, 0x10), Buffer)), Result);
        if (Result > 0)
            QCOMPARE(Buffer[0], quint8(0x42));
        QCOMPARE(Pty->Loader.FramesReceived(), Frames);
    }

    // Replies that no boot loader should send: each is an error, and not a
    // byte of it lands in the caller's buffer.
    void MalformedReplies_data()
    {
        QTest::addColumn<QByteArray>("Reply");
        QTest::addColumn<int>("Result");
        // Command 4, length 4 and address 0x10 in three bytes with the low byte first, the echo
        // that a correct reply to the request below starts with.
        const QByteArray Head("\x04\x04\x10\x00\x00", 5);
        // Eight data bytes for a four-byte request.
        QTest::newRow("longer than asked") << BootFrame::Encode(Head + "ABCDEFGH") << int(BootLib::BadLength);
        QTest::newRow("shorter than asked") << BootFrame::Encode(Head + "AB") << int(BootLib::BadLength);
        QTest::newRow("wrong address echo") << BootFrame::Encode(QByteArray("\x04\x04\x11\x00\x00", 5) + "ABCD")
                                             << int(BootLib::BadReply);
        QTest::newRow("wrong command") << BootFrame::Encode(QByteArray("\x01\x04\x10\x00\x00", 5) + "ABCD")
                                        << int(BootLib::BadReply);
        QByteArray BadSum = BootFrame::Encode(Head + "ABCD");
        // Adding 1 to the byte before the frame's last byte must be caught as BadChecksum.
        BadSum[BadSum.size() - 2] = char(BadSum.at(BadSum.size() - 2) + 1);
        QTest::newRow("wrong checksum") << BadSum << int(BootLib::BadChecksum);
        // Two start bytes and 600 bytes with no end byte must be cut off as too long, not read
        // forever.
        QTest::newRow("endless frame") << QByteArray(2, BootFrame::Stx) + QByteArray(600, 'x') << int(BootLib::BadLength);
        // Bytes that form no frame count as no reply.
        QTest::newRow("garbage") << QByteArray("\x01\x02\x03", 3) << int(BootLib::NoReply);
    }

    void MalformedReplies()
    {
        QFETCH(QByteArray, Reply);
        QFETCH(int, Result);
        // The forged reply is sent only when a received chunk ends with the end byte, that is once
        // the request frame is complete.
        Pty->Responder = [Reply](const QByteArray& In) { return In.endsWith(BootFrame::Etx) ? Reply : QByteArray(); };
        std::array<quint8, 16> Memory;
        Memory.fill(0xEE);
        BootRequest R = Read(4, 4, 0x10);
        // One attempt, so each malformed reply decides the result without retries.
        R.MaxRetries = 1;
        // Only the first 4 of the 16 bytes are offered, and all 16 must stay 0xEE: nothing of the
        // rejected reply is written, inside the span or past it.
        QCOMPARE(int(Lib->ReadPIC(Boot->BootPortHandle, R, std::span(Memory).first(4))), Result);
        for (const quint8 b : Memory)
            QCOMPARE(b, quint8(0xEE));
    }

    void PacketReplyLongerThanAllowed()
    {
        Pty->Responder = [](const QByteArray& In) {
            // A 12-byte reply to a packet that allows at most 10.
            return In.endsWith(BootFrame::Etx) ? BootFrame::Encode(QByteArray("\x00\x02", 2) + QByteArray(10, 'v'))
                                               : QByteArray();
        };
        std::array<quint8, 16> Packet;
        Packet.fill(0xEE);
        Packet[0] = 0;
        Packet[1] = 2;
        // Send 2 bytes, accept at most 10, one attempt; the buffer past the two sent bytes must
        // stay untouched.
        QCOMPARE(int(Lib->SendGetPacket(Boot->BootPortHandle, std::span(Packet).first(10), 2, 10, 1)),
                 int(BootLib::BadLength));
        for (size_t i = 2; i < Packet.size(); ++i)
            QCOMPARE(Packet[i], quint8(0xEE));
        // Responder still answers with the oversize reply, so the client's version query fails as
        // well.
        QCOMPARE(Boot->GetBootloaderVersion(), QString());
    }

    void RequestsThatDoNotFitTheirBuffer()
    {
        std::array<quint8, 4> Small{};
        const qint32 h = Boot->BootPortHandle;
        // Each request needs more room than the 4-byte buffer gives, either 16 data bytes or a
        // 10-byte packet reply.
        QCOMPARE(int(Lib->ReadPIC(h, Read(1, 16, 0x800), Small)), int(BootLib::BadArgument));
        QCOMPARE(int(Lib->WritePIC(h, Read(2, 16, 0x800), Small)), int(BootLib::BadArgument));
        QCOMPARE(int(Lib->VerifyPIC(h, Read(1, 16, 0x800), Small)), int(BootLib::BadArgument));
        QCOMPARE(int(Lib->SendGetPacket(h, Small, 2, 10, 1)), int(BootLib::BadArgument));
        // Address 0x1000000 does not fit the three address bytes of a frame.
        QCOMPARE(int(Lib->ReadPIC(h, Read(1, 1, 0x1000000), Small)), int(BootLib::BadArgument));
        QCOMPARE(int(Lib->ReadPIC(h + 100, Read(1, 1, 0x800), Small)), int(BootLib::PortNotOpen));
        // All of these are refused before any frame is sent.
        QCOMPARE(Pty->Loader.FramesReceived(), 0);
    }

    void AbortStopsBeforeTheNextRequest()
    {
        int Seen = 0;
        // The third status text comes after the third erase packet, and clearing KeepRunning there
        // must stop the erase before a fourth frame.
        connect(Boot.get(), &BootComm::StatusText, this, [&] {
            if (++Seen == 3)
                Boot->KeepRunning = false;
        });
        QCOMPARE(Boot->EraseProgramMemory(Boot->ProgMemStart, Boot->ProgMemEnd), -100);
        QCOMPARE(Pty->Loader.FramesReceived(), 3);
        // The abort flag stays cleared after the call returns.
        QVERIFY(!Boot->KeepRunning);
    }

    // The same client against the vantelo-sim program started in its boot loader.
    void AgainstSimulatorProgram()
    {
        QProcess Sim;
        // --boot starts the program in its boot loader, and its first line on stdout is the device
        // path to open.
        Sim.start(QStringLiteral(VANTELO_SIM_PATH), {QStringLiteral("--boot")});
        QVERIFY(Sim.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Sim.canReadLine(), 10000);
        const QString Device = QString::fromLocal8Bit(Sim.readLine()).trimmed();
        SerialBootLoader SimLib;
        BootComm Client(SimLib);
        Client.WorkFolder = Dir.filePath(QStringLiteral("program"));
        Client.BootPortName = Device;
        Client.BootReadTimeout = 500;
        QVERIFY(Client.OpenPort() > 0);
        QVERIFY(!Client.GetBootloaderVersion().isEmpty());

        // One corrupted reply is absorbed by a retry, so the calls below still succeed.
        Sim.write("bootfault corrupt 1\n");
        QByteArray Text;
        for (quint32 a = 0x1000; a < 0x1040; a += 16)
            Text += BootComm::HexPad(a, 6).toLatin1() + QByteArray(" 0F 04 05 A5").repeated(4) + "\r\n";
        QFile File(Client.WorkFilePath(Client.ProgMemFile));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Text);
        File.close();
        QCOMPARE(Client.EraseProgramMemory(0x1000, 0x103F), 1);
        QCOMPARE(Client.WriteMemoryFromFile(8, 1, 2, Client.ProgMemFile), 1);
        Client.ProgMemFile = QStringLiteral("BACK.MCP");
        QCOMPARE(Client.ReadMemoryToFile(0x1000, 0x103F, 1, 1, Client.ProgMemFile), 1);
        // ReadWork resolves in Boot's work folder, so the sibling program folder is reached
        // through ../. The first line, 6 + 16 x 3 = 54 characters without CRLF, must match what
        // was written.
        QCOMPARE(QString::fromLatin1(ReadWork(QStringLiteral("../program/BACK.MCP"))).split(QStringLiteral("\r\n")).first(),
                 QString::fromLatin1(Text.left(54)));

        QCOMPARE(Client.WriteRunModeFlag(), 1);
        Client.ResetProcessor();
        QByteArray Log;
        // Stderr is collected until the program logs that the application runs after the reset
        // with the flag set.
        QTRY_VERIFY_WITH_TIMEOUT((Log += Sim.readAllStandardError()).contains("application runs"), 10000);
        Client.ClosePort();
        Sim.terminate();
        QVERIFY(Sim.waitForFinished(5000));
    }

    // Disconnecting while a call waits on a silent unit ends that call; a
    // second call meanwhile is refused rather than interleaved.
    void CloseDuringWait()
    {
        // The unit never answers, so a request waits out its full read timeout unless something
        // else ends it.
        Pty->Loader.SetFault(SimBootLoader::Fault::Silent, -1);
        Boot->ClosePort();
        // The read timeout is given when the port opens, hence the reopen; 20 s makes a timeout
        // impossible to mistake for the close.
        Boot->BootReadTimeout = 20000;
        QVERIFY(Boot->OpenPort() > 0);
        int Nested = 0;
        // The timer fires while ReadEepromByte waits, so the library runs the event loop during
        // its wait, and the nested call there must be refused with Busy.
        QTimer::singleShot(50, this, [&] {
            std::array<quint8, 1> b{};
            Nested = Lib->ReadPIC(Boot->BootPortHandle, Read(4, 1, 0), b);
            Boot->KeepRunning = false;
            Boot->ClosePort();
        });
        // The close ends the waiting read, which reports -1.
        QCOMPARE(Boot->ReadEepromByte(0x3FE), -1);
        QCOMPARE(Nested, int(BootLib::Busy));
        // Ended by the close: running out of time would have sent its retries.
        QVERIFY(Pty->Loader.FramesReceived() <= 1);
        std::array<quint8, 1> b{};
        // After ClosePort the handle no longer names an open port.
        QCOMPARE(int(Lib->ReadPIC(Boot->BootPortHandle, Read(4, 1, 0), b)), int(BootLib::PortNotOpen));
    }
};

QTEST_GUILESS_MAIN(TestBootLoaderSerial)
#include "tst_BootLoaderSerial.moc"
