/*
 * Unit tests for BootComm run against FakeBootLoader, which records each library call in Calls and
 * lets a Hook override the result: nullopt keeps the fake's own answer, and a value is returned in
 * its place. init gives each test a fresh fake, a fresh client and an emptied work folder. The
 * tests check the request fields, call counts, status texts and region files that reading, erasing
 * and writing produce. Region files hold one line per 16 bytes: a six-digit hex address and
 * sixteen hex bytes, ending in CRLF. The results seen are 1 for success, -100 for an abort, -101
 * for verify mismatches, and library or BootComm codes otherwise.
 */
#include "BootComm.h"
#include "FakeBootLoader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Kind = FakeBootLoader::Kind;

class TestBootComm : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    std::unique_ptr<FakeBootLoader> Fake;
    std::unique_ptr<BootComm> Boot;

    // A file that cannot be opened reads as "<missing>", so tests can tell it apart from an empty
    // one.
    QByteArray ReadWork(const QString& Name) const
    {
        QFile File(Boot->WorkFilePath(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }

    void WriteWork(const QString& Name, const QByteArray& Text)
    {
        QFile File(Boot->WorkFilePath(Name));
        // QVERIFY here returns only from this helper; the calling test carries on.
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Text);
    }

    static QByteArray Line(quint32 Address, quint8 Fill)
    {
        // One region-file line whose sixteen bytes all equal Fill, e.g. Line(0x800, 1) is address
        // 0x800 with sixteen 01 bytes.
        RegionFile::LineBytes Bytes;
        Bytes.fill(Fill);
        return RegionFile::FormatLine(Address, Bytes);
    }

private Q_SLOTS:
    void init()
    {
        // The client goes before the library it was made over.
        Boot.reset();
        Fake = std::make_unique<FakeBootLoader>();
        Boot = std::make_unique<BootComm>(*Fake);
        Boot->WorkFolder = Dir.filePath(QStringLiteral("work"));
        // Removing the folder means no region or error file from an earlier test is seen.
        QDir(Boot->WorkFolder).removeRecursively();
        // A positive handle lets the region calls run without OpenPort; OpenAndClosePort shows
        // that a handle of 0 makes OpenPort open and that ClosePort sets it to -1.
        Boot->BootPortHandle = 1;
    }

    void HexPad()
    {
        // Upper-case hex, zero-padded to the given width.
        QCOMPARE(BootComm::HexPad(0x800, 6), QStringLiteral("000800"));
        QCOMPARE(BootComm::HexPad(0xab, 2), QStringLiteral("AB"));
        QCOMPARE(BootComm::HexPad(0, 4), QStringLiteral("0000"));
    }

    void DefaultWorkFolderIsCreatedOnDemand()
    {
        FakeBootLoader Lib;
        BootComm Defaults(Lib);
        // With no WorkFolder set, the client uses the platform's app-local data folder; it is
        // removed here so the read below must create it again.
        QCOMPARE(Defaults.WorkFolder, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        QVERIFY(Defaults.WorkFolder.startsWith(QDir::homePath()) || !qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
        QDir(Defaults.WorkFolder).removeRecursively();
        Defaults.BootPortHandle = 1;
        QCOMPARE(Defaults.ReadMemoryToFile(0x300000, 0x30000F, 1, 1, Defaults.ConfigFile), 1);
        QVERIFY(QFile::exists(QDir(Defaults.WorkFolder).filePath(QStringLiteral("CONFIG.MCP"))));
    }

    void ReadProgramMemory()
    {
        Fake->Program[0x800] = 0x12;
        Fake->Program[0xBFFF] = 0xab;
        QSignalSpy Status(Boot.get(), &BootComm::StatusText);
        QCOMPARE(Boot->ReadMemoryToFile(0x800, 0xBFFF, 1, 1, Boot->ProgMemFile), 1);
        // 0x800..0xBFFF is 47104 bytes, and at 128 bytes per request that is 368 reads.
        QCOMPARE(Fake->Count(Kind::Read), 368);
        const BootRequest First = Fake->Calls.first().Request;
        QCOMPARE(int(First.Command), 1);
        QCOMPARE(int(First.DataLength), 128);
        QCOMPARE(First.Address, 0x800);
        QCOMPARE(int(First.MaxRetries), 3);
        // 2176 = 0x880, the address after the first 128-byte block, shown in decimal.
        QCOMPARE(Status.first().first().toString(), QStringLiteral("Reading: 2176"));
        const QList<QByteArray> Lines = ReadWork(Boot->ProgMemFile).split('\n');
        // 47104 / 16 = 2944 lines, and the final newline leaves one empty piece after split.
        QCOMPARE(Lines.size(), 2944 + 1);
        // Bytes the fake was not given read back as FF.
        QCOMPARE(Lines.first(), "000800 12 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\r");
        QCOMPARE(Lines.at(2943), "00BFF0 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF AB\r");
    }

    void ReadConfigurationAndEeprom()
    {
        Fake->Eeprom[0x3FE] = 0x5A;
        QCOMPARE(Boot->ReadMemoryToFile(0x300000, 0x30000F, 1, 1, Boot->ConfigFile), 1);
        QCOMPARE(Fake->Count(Kind::Read), 1);
        // The 16-byte configuration region goes in one request sized to fit it.
        QCOMPARE(int(Fake->Calls.first().Request.DataLength), 16);
        QVERIFY(ReadWork(Boot->ConfigFile).startsWith("300000 FF"));
        // 1024 EEPROM bytes take 8 reads of 128; the count adds to the earlier one because Calls
        // is not cleared.
        QCOMPARE(Boot->ReadMemoryToFile(0, 0x3FF, 1, 4, Boot->EeDataFile), 1);
        QCOMPARE(Fake->Count(Kind::Read), 1 + 8);
        QVERIFY(ReadWork(Boot->EeDataFile).endsWith("0003F0 FF FF FF FF FF FF FF FF FF FF FF FF FF FF 5A FF\r\n"));
        QCOMPARE(Boot->ReadEepromByte(0x3FE), 0x5A);
        QCOMPARE(int(Fake->Calls.last().Request.Command), 4);
    }

    void ReadFailures()
    {
        Fake->Hook = [](const FakeBootLoader::Call&) { return std::optional<int>(BootLib::NoReply); };
        // The library's error code is passed through as the result.
        QCOMPARE(Boot->ReadMemoryToFile(0x800, 0xBFFF, 1, 1, Boot->ProgMemFile), int(BootLib::NoReply));
        // No file is made of a region that was not read whole.
        QCOMPARE(ReadWork(Boot->ProgMemFile), QByteArray("<missing>"));
        // Hidden files are listed too, so no partial file of any name may remain.
        QCOMPARE(QDir(Boot->WorkFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(Boot->ReadEepromByte(0x3FE), -1);
        // A start of 0x808, which is not a multiple of 16, is refused with BadSettings.
        QCOMPARE(Boot->ReadMemoryToFile(0x808, 0xBFFF, 1, 1, Boot->ProgMemFile), int(BootComm::BadSettings));
    }

    // A library that hands back nothing moves nothing forward until the user stops it.
    void ReadOfZeroBytesRepeatsUntilAbort()
    {
        // A result of 0 means the read returned no bytes; clearing KeepRunning on the fifth call
        // is the only way out of the loop.
        Fake->Hook = [this](const FakeBootLoader::Call&) {
            if (Fake->Calls.size() == 5)
                Boot->KeepRunning = false;
            return std::optional<int>(0);
        };
        // The client asks again for the same address each time and ends with -100 after exactly
        // the calls it made before it saw the cleared flag.
        QCOMPARE(Boot->ReadMemoryToFile(0x800, 0xBFFF, 1, 1, Boot->ProgMemFile), -100);
        QCOMPARE(Fake->Count(Kind::Read), 5);
        for (const auto& C : std::as_const(Fake->Calls))
            QCOMPARE(C.Request.Address, 0x800);
    }

    void Erase()
    {
        QSignalSpy Status(Boot.get(), &BootComm::StatusText);
        QCOMPARE(Boot->EraseProgramMemory(0x800, 0xBFFF), 1);
        // 47104 bytes at 64 per erase packet give 736 packets.
        QCOMPARE(Fake->Count(Kind::Packet), 736);
        // Packet layout seen here: command 3, then 1, then the address in three bytes with the low
        // byte first (0x800 gives 00 08 00, 0x840 gives 40 08 00, 0xBFC0 gives C0 BF 00).
        QCOMPARE(Fake->Calls.first().Data, QByteArray("\x03\x01\x00\x08\x00", 5));
        QCOMPARE(Fake->Calls.at(1).Data, QByteArray("\x03\x01\x40\x08\x00", 5));
        QCOMPARE(Fake->Calls.last().Data, QByteArray("\x03\x01\xC0\xBF\x00", 5));
        // Erase packets allow a 255-byte reply and 5 retries.
        QCOMPARE(Fake->Calls.first().MaxReply, 255);
        QCOMPARE(Fake->Calls.first().Retries, 5);
        // Status gives the next address in decimal: 2112 = 0x840 after the first packet, 49152 =
        // 0xC000 after the last.
        QCOMPARE(Status.first().first().toString(), QStringLiteral("Erasing: 2112"));
        QCOMPARE(Status.last().first().toString(), QStringLiteral("Erasing: 49152"));
    }

    void EraseStops()
    {
        Fake->Hook = [this](const FakeBootLoader::Call&) {
            // The hook sees Calls with the current call already added, so size 3 is the third
            // packet, and its error ends the erase there.
            return Fake->Calls.size() == 3 ? std::optional<int>(BootLib::BadChecksum) : std::nullopt;
        };
        QCOMPARE(Boot->EraseProgramMemory(0x800, 0xBFFF), int(BootLib::BadChecksum));
        QCOMPARE(Fake->Calls.size(), 3);
        Fake->Calls.clear();
        // Clearing KeepRunning during the second call stops the erase before a third with -100.
        Fake->Hook = [this](const FakeBootLoader::Call&) {
            if (Fake->Calls.size() == 2)
                Boot->KeepRunning = false;
            return std::nullopt;
        };
        QCOMPARE(Boot->EraseProgramMemory(0x800, 0xBFFF), -100);
        QCOMPARE(Fake->Calls.size(), 2);
    }

    void WriteWithVerify()
    {
        // Trailing spaces and lower-case hex are accepted, and each line turns into one write
        // followed by one verify.
        WriteWork(Boot->ProgMemFile, Line(0x800, 1) + "\r\n" + Line(0x810, 2) + " \r\n" + Line(0x820, 3) + "\r\n"
                                         + Line(0x830, 4).toLower() + "\r\n");
        // A stale error file must be emptied by a write that succeeds.
        WriteWork(Boot->ErrorFile, "old");
        QSignalSpy Status(Boot.get(), &BootComm::StatusText);
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), 1);
        QCOMPARE(Fake->Count(Kind::Write), 4);
        QCOMPARE(Fake->Count(Kind::Verify), 4);
        const auto& W = Fake->Calls.at(0);
        // Writes carry command 2 with 8 bytes per block and verifies carry command 1, the same
        // numbers as the arguments 8, 1 and 2.
        QCOMPARE(int(W.Request.Command), 2);
        QCOMPARE(int(W.Request.DataLength), 16);
        QCOMPARE(int(W.Request.BytesPerBlock), 8);
        QCOMPARE(W.Data, QByteArray(16, char(1)));
        QCOMPARE(int(Fake->Calls.at(1).Request.Command), 1);
        // 0x83F is the last byte of the fourth line, so all four lines reached the fake.
        QCOMPARE(Fake->Program.at(0x83F), quint8(4));
        QCOMPARE(ReadWork(Boot->ErrorFile), QByteArray());
        // Writing status gives the line's address in decimal, here 0x830.
        QCOMPARE(Status.last().first().toString(), QStringLiteral("Writing: %1").arg(0x830));
    }

    void WriteThirdLineFailsVerify()
    {
        // The trailing space is kept in the expected error file, so a failed line is copied
        // exactly as it was read.
        const QByteArray Third = Line(0x820, 3) + " ";
        WriteWork(Boot->ProgMemFile, Line(0x800, 1) + "\r\n" + Line(0x810, 2) + "\r\n" + Third + "\r\n" + Line(0x830, 4));
        int Verifies = 0;
        Fake->Hook = [&Verifies](const FakeBootLoader::Call& C) {
            return C.What == Kind::Verify && ++Verifies == 3 ? std::optional<int>(BootLib::VerifyMismatch) : std::nullopt;
        };
        // A verify mismatch does not stop the write: all four lines are written, the result is
        // -101, and the error file lists only the line that mismatched.
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), -101);
        QCOMPARE(Fake->Count(Kind::Write), 4);
        QCOMPARE(ReadWork(Boot->ErrorFile), Third + "\r\n");
    }

    void WriteAbort_data()
    {
        QTest::addColumn<bool>("FailFirst");
        QTest::addColumn<int>("Result");
        // An abort with no earlier mismatch returns -100, while a mismatch seen before the abort
        // takes precedence with -101.
        QTest::newRow("before any failure") << false << -100;
        QTest::newRow("after a failure") << true << -101;
    }

    void WriteAbort()
    {
        QFETCH(bool, FailFirst);
        QFETCH(int, Result);
        WriteWork(Boot->ProgMemFile, Line(0x800, 1) + "\r\n" + Line(0x810, 2) + "\r\n" + Line(0x820, 3) + "\r\n");
        Fake->Hook = [&](const FakeBootLoader::Call& C) -> std::optional<int> {
            if (C.What == Kind::Verify) {
                Boot->KeepRunning = false;
                if (FailFirst)
                    return BootLib::VerifyMismatch;
            }
            return std::nullopt;
        };
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), Result);
        // The abort, set during the first verify, stops the run before the second write.
        QCOMPARE(Fake->Count(Kind::Write), 1);
    }

    void WriteEmptyFileMakesNoCall()
    {
        WriteWork(Boot->ProgMemFile, "");
        WriteWork(Boot->ErrorFile, "old");
        // An empty file counts as success with no library calls, and the old error file is still
        // emptied.
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), 1);
        QVERIFY(Fake->Calls.isEmpty());
        QCOMPARE(ReadWork(Boot->ErrorFile), QByteArray());
    }

    void WriteRefusesBadFile_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<int>("Result");
        QTest::newRow("short line") << QByteArray("000800 01 02 03\r\n") << int(BootComm::RegionLineBroken);
        // Swaps the address digits for six characters that are not all hex.
        QTest::newRow("non-hex address") << "0008G0" + Line(0x800, 1).mid(6) << int(BootComm::RegionLineBroken);
        // Index 7 is the first data byte, after the six-digit address and its space.
        QTest::newRow("non-hex byte") << Line(0x800, 1).replace(7, 2, "Z1") << int(BootComm::RegionLineBroken);
        // Lines below 0x800, at 0xC000 or beyond, or at 0x200000 are refused as outside the range
        // written.
        QTest::newRow("boot block") << Line(0x7F0, 1) << int(BootComm::RegionLineOutside);
        QTest::newRow("past the end") << Line(0xC000, 1) << int(BootComm::RegionLineOutside);
        QTest::newRow("user ID") << Line(0x200000, 1) << int(BootComm::RegionLineOutside);
        // The whole file is checked before the first call, so even the good first line is never
        // written.
        QTest::newRow("last good, then broken") << Line(0x800, 1) + "\r\n" + Line(0x810, 1).left(40)
                                                << int(BootComm::RegionLineBroken);
    }

    void WriteRefusesBadFile()
    {
        QFETCH(QByteArray, Text);
        QFETCH(int, Result);
        WriteWork(Boot->ProgMemFile, Text);
        // Failed lines of an earlier write must not be shown as this write's.
        WriteWork(Boot->ErrorFile, Line(0x800, 7) + "\r\n");
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), Result);
        QVERIFY(Fake->Calls.isEmpty());
        QCOMPARE(ReadWork(Boot->ErrorFile), QByteArray());
    }

    void WriteMissingFile()
    {
        WriteWork(Boot->ErrorFile, Line(0x800, 7) + "\r\n");
        // A file that cannot be opened gives RegionFileError, and the error file is still emptied.
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, QStringLiteral("NONE.MCP")), int(BootComm::RegionFileError));
        QVERIFY(Fake->Calls.isEmpty());
        QCOMPARE(ReadWork(Boot->ErrorFile), QByteArray());
    }

    void WriteStopsOnLibraryFailure_data()
    {
        QTest::addColumn<int>("FailingKind");
        QTest::newRow("write") << int(Kind::Write);
        QTest::newRow("verify") << int(Kind::Verify);
    }

    void WriteStopsOnLibraryFailure()
    {
        QFETCH(int, FailingKind);
        WriteWork(Boot->ProgMemFile, Line(0x800, 1) + "\r\n" + Line(0x810, 2) + "\r\n");
        Fake->Hook = [FailingKind](const FakeBootLoader::Call& C) {
            // A library failure in either the write or its verify ends the run with that code
            // after the first line, unlike a verify mismatch, which lets writing go on.
            return int(C.What) == FailingKind ? std::optional<int>(BootLib::NoReply) : std::nullopt;
        };
        QCOMPARE(Boot->WriteMemoryFromFile(8, 1, 2, Boot->ProgMemFile), int(BootLib::NoReply));
        QCOMPARE(Fake->Count(Kind::Write), 1);
    }

    void SmallCalls()
    {
        // The version query is the two-byte packet 00 02 with at most 10 reply bytes.
        QCOMPARE(Boot->GetBootloaderVersion(), QStringLiteral("V1.5"));
        QCOMPARE(Fake->Calls.last().Data, QByteArray("\x00\x02", 2));
        QCOMPARE(Fake->Calls.last().MaxReply, 10);
        QCOMPARE(Boot->WriteRunModeFlag(), 1);
        const auto& Run = Fake->Calls.last();
        // The run-mode flag goes out as command 5 at address 0x7FFF with a single zero byte.
        QCOMPARE(int(Run.Request.Command), 5);
        QCOMPARE(Run.Request.Address, 0x7FFF);
        QCOMPARE(Run.Data, QByteArray(1, '\0'));
        // An empty string from ResetProcessor means success, and the reset packet is 00 00.
        QCOMPARE(Boot->ResetProcessor(), QString());
        QCOMPARE(Fake->Calls.last().Data, QByteArray("\x00\x00", 2));
        // A reply of only 2 bytes carries no version, and a failed query also gives an empty
        // string, while WriteRunModeFlag passes the error code through.
        Fake->Hook = [](const FakeBootLoader::Call&) { return std::optional<int>(2); };
        QCOMPARE(Boot->GetBootloaderVersion(), QString()); // no version bytes in the reply
        Fake->Hook = [](const FakeBootLoader::Call&) { return std::optional<int>(BootLib::NoReply); };
        QCOMPARE(Boot->GetBootloaderVersion(), QString());
        QCOMPARE(Boot->WriteRunModeFlag(), int(BootLib::NoReply));
    }

    void OpenAndClosePort()
    {
        Boot->BootPortHandle = 0;
        // Handle 0 counts as closed, so the first OpenPort opens; the second sees the open handle
        // and makes no library call.
        QCOMPARE(Boot->OpenPort(), 1);
        QCOMPARE(Boot->OpenPort(), 1);
        QCOMPARE(Fake->Count(Kind::Open), 1);
        Boot->ClosePort();
        // Closing sets the handle to -1, and a second ClosePort makes no library call.
        QCOMPARE(Boot->BootPortHandle, -1);
        Boot->ClosePort();
        QCOMPARE(Fake->Count(Kind::Close), 1);
        Fake->OpenFails = true;
        // A failing open gives a negative result.
        QVERIFY(Boot->OpenPort() < 0);
    }
};

QTEST_GUILESS_MAIN(TestBootComm)
#include "tst_BootComm.moc"
