/*
 * Tests the HexFileAccess functions against files written into a temporary folder: ValidateHexFile
 * returns a code for an Intel HEX image, ConvertHexToMcp splits an image into four region files of
 * 16-byte text lines under Files.Folder, and ConvertMcpToHex joins those files back into an image.
 * The init slot deletes the region files before every test function and data row, so no result
 * leaks from one row into the next. FileSizeLimit lowers the process's file size limit around a
 * single call, so that a write fails part way as it would on a full disk. The last test needs
 * srec_cat and srec_cmp on the path.
 */
#include "FileFunctions.h"
#include "HexFileAccess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace HexFileAccess;

namespace {
// Files this process writes may not grow beyond Bytes while it lives (as on a
// full disk, a write fails part way); negative: no limit set.
class FileSizeLimit
{
public:
    // Reads the current limit, ignores SIGXFSZ and lowers only the soft limit; with Bytes negative
    // nothing is touched and OldHandler stays SIG_ERR, so the destructor restores nothing either.
    explicit FileSizeLimit(qint64 Bytes)
    {
        if (Bytes < 0)
            return;
        // Set records whether there is a saved limit to put back.
        Set = getrlimit(RLIMIT_FSIZE, &Saved) == 0;
        // The write then fails with EFBIG instead of the process being killed.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved limit keeps rlim_max as it was, so only rlim_cur changes; a soft
        // limit above the hard one makes setrlimit fail and Set false.
        rlimit Limit = Saved;
        Limit.rlim_cur = rlim_t(Bytes);
        Set = Set && setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    // Restores the limit before the handler, and each only if it was actually changed.
    ~FileSizeLimit()
    {
        if (Set)
            setrlimit(RLIMIT_FSIZE, &Saved);
        if (OldHandler != SIG_ERR)
            std::signal(SIGXFSZ, OldHandler);
    }

private:
    // The limit in force before construction, put back on destruction.
    rlimit Saved{};
    bool Set = false;
    // SIG_ERR marks that no handler was replaced.
    void (*OldHandler)(int) = SIG_ERR;
};
}

class TestHexFileAccess : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    // Folder is a nested path that starts out missing; ImportFailureLeavesRegionFiles and the
    // export tests open files there directly and so rely on an earlier conversion having created
    // it.
    RegionFileSet Files;

    // Any failure to open aborts the whole run through qFatal rather than failing only this test.
    QString WriteFile(const QString& Name, const QByteArray& Text)
    {
        const QString Path = Dir.filePath(Name);
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(Path));
        File.write(Text);
        return Path;
    }

    // The "<missing>" text tells an absent file apart from an empty one, so a comparison with
    // QByteArray() also proves the file exists.
    static QByteArray ReadFile(const QString& Path)
    {
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }

    QByteArray Region(const QString& Name) const { return ReadFile(Files.PathOf(Name)); }

    // Also removes a folder of the same name, since ImportReplacesAllOrNothing can leave a
    // directory where a region file belongs if it fails part way.
    void ClearRegionFiles()
    {
        for (const QString& Name : {Files.ProgMemFile, Files.EeDataFile, Files.UserIdFile, Files.ConfigFile}) {
            QFile::remove(Files.PathOf(Name));
            QDir(Files.PathOf(Name)).removeRecursively();
        }
    }

    // Gives the address, then 16 copies of Byte each after a space, with no line end:
    // Line16("000800", "01") is 6 + 16 * 3 = 54 characters.
    static QByteArray Line16(const char* Address, const char* Byte)
    {
        QByteArray Line(Address);
        for (int i = 0; i < 16; ++i)
            Line += QByteArray(" ") + Byte;
        return Line;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        Files.Folder = Dir.filePath(QStringLiteral("work/sub"));
    }

    // Runs before each test function and before each of its data rows.
    void init() { ClearRegionFiles(); }

    // Codes as asserted below: 1 valid, -1 empty file, -2 data not on a 16-byte boundary, -3
    // malformed record, -4 a line starting with a letter, -5 no end record.
    void Validate_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<int>("Code");
        // Sixteen bytes at 0x0800, a 16-byte boundary.
        const QByteArray Rec = ":10080000000102030405060708090A0B0C0D0E0F70";
        const QByteArray End = ":00000001FF";
        QTest::newRow("valid CR LF") << Rec + "\r\n" + End + "\r\n" << 1;
        QTest::newRow("LF only") << Rec + "\n" + End + "\n" << 1;
        QTest::newRow("CR only") << Rec + "\r" + End + "\r" << 1;
        QTest::newRow("lower case") << Rec.toLower() + "\n" + End << 1;
        QTest::newRow("no final line end") << Rec + "\r\n" + End << 1;
        // Lines starting with whitespace are passed over; only one starting with a letter is
        // refused (-4).
        QTest::newRow("blank lines between") << Rec + "\r\n\r\n   x\r\n\tfoo\r\n" + End + "\r\n" << 1;
        // Once the end record is read, nothing after it is checked.
        QTest::newRow("lines after end") << End + "\r\nnot hex at all\r\n:zz\r\n" << 1;
        // Thirty-two bytes from 0x0800 stay on the boundary and are accepted.
        QTest::newRow("32-byte aligned record") << ":200800000000000000000000000000000000000000000000000000000000000000000000D8\n" + End << 1;
        // A record carrying no data may start anywhere, here at 0x0803.
        QTest::newRow("empty record unaligned") << ":00080300F5\n" + End << 1;
        QTest::newRow("empty file") << QByteArray() << -1;
        // 0x0808 is not a multiple of 16, so this is -2 although the record is well formed.
        QTest::newRow("unaligned 16-byte record") << ":10080800000102030405060708090A0B0C0D0E0F68\n" + End << -2;
        QTest::newRow("32 bytes from 0x0804") << ":200804005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A94\n" + End << -2;
        QTest::newRow("wrong checksum digit") << ":10080000000102030405060708090A0B0C0D0E0F71\r\n" + End << -3;
        QTest::newRow("short record") << ":10080000000102030405\r\n" + End << -3;
        QTest::newRow("short header") << ":1008\r\n" + End << -3;
        QTest::newRow("non-hex digit") << ":10080000000102030405060708090A0B0C0D0E0G70\r\n" + End << -3;
        // An extended address record with one data byte instead of two counts as malformed.
        QTest::newRow("type 04 of one byte") << ":0100000400FB\r\n" + End << -3;
        QTest::newRow("line starts with a letter") << Rec + "\r\nX\r\n" + End << -4;
        QTest::newRow("ends with a data record") << Rec + "\r\n" << -5;
        // Blank lines alone hold no end record, so this is -5, not -1.
        QTest::newRow("only blank lines") << QByteArray("\r\n \r\n") << -5;
    }

    void Validate()
    {
        QFETCH(QByteArray, Text);
        QFETCH(int, Code);
        QCOMPARE(ValidateHexFile(WriteFile(QStringLiteral("v.hex"), Text)), Code);
    }

    // A missing file and a folder both give -6, and FileExists treats neither a folder nor an
    // empty path as a file.
    void ValidateUnreadable()
    {
        QCOMPARE(ValidateHexFile(Dir.filePath(QStringLiteral("missing.hex"))), -6);
        QCOMPARE(ValidateHexFile(Dir.path()), -6);
        QVERIFY(!FileFunctions::FileExists(Dir.path()));
        QVERIFY(!FileFunctions::FileExists(QString()));
    }

    // What no image for the unit can be is refused before it is read, and no
    // region file comes of it. The large files are sparse: a valid image whose
    // end record is followed by zeros the check would never look at.
    void RefusedBeforeReading_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<qint64>("Size");
        QTest::addColumn<int>("Code");
        // A FIFO or a device is not a regular file and must be refused without reading it; opening
        // the FIFO to read, with no writer, would block.
        QTest::newRow("FIFO") << "fifo" << qint64(0) << int(HexUnreadable);
        QTest::newRow("endless device") << "/dev/zero" << qint64(0) << int(HexUnreadable);
        // The bound is 16 MiB: exactly 16 * 1024 * 1024 bytes is read and valid, one byte more
        // gives HexTooLarge.
        QTest::newRow("200 MB") << "sparse" << qint64(200) * 1024 * 1024 << int(HexTooLarge);
        QTest::newRow("one byte over the bound") << "sparse" << qint64(16) * 1024 * 1024 + 1 << int(HexTooLarge);
        QTest::newRow("at the bound") << "sparse" << qint64(16) * 1024 * 1024 << int(HexValid);
    }

    // The validator and both import forms must give the same code, and region files appear only
    // when the image is valid.
    void RefusedBeforeReading()
    {
        QFETCH(QString, Kind);
        QFETCH(qint64, Size);
        QFETCH(int, Code);
        QString Hex = Kind;
        if (Kind == QLatin1String("fifo")) {
            Hex = Dir.filePath(QStringLiteral("pipe.hex"));
            QFile::remove(Hex);
            // Any stale FIFO is removed first, since mkfifo fails on an existing path.
            QCOMPARE(::mkfifo(QFile::encodeName(Hex).constData(), 0600), 0);
        } else if (Kind == QLatin1String("sparse")) {
            Hex = WriteFile(QStringLiteral("big.hex"), ":10080000000102030405060708090A0B0C0D0E0F70\r\n:00000001FF\r\n");
            QFile File(Hex);
            // Growing the file fills it with zeros after the end record, which the check never
            // reaches.
            QVERIFY(File.resize(Size));
        }
        QCOMPARE(ValidateHexFile(Hex), Code);
        QCOMPARE(ConvertHexToMcp(Hex, Files), Code);
        QCOMPARE(ConvertHexToMcp(2, Hex, Files), Code);
        for (const QString& Name : {Files.ProgMemFile, Files.EeDataFile, Files.UserIdFile, Files.ConfigFile})
            QCOMPARE(QFile::exists(Files.PathOf(Name)), Code == HexValid);
    }

    // Shows how records map to lines: each data record gives its own 16-byte line at its address
    // rounded down to 16, padded with FF, and type 04 selects the region (0x0030 configuration,
    // 0x0020 user ID, 0x00F0 EEPROM, 0x0021 none).
    void ImportLines()
    {
        const QString Hex = WriteFile(QStringLiteral("i.hex"),
            ":10080000000102030405060708090A0B0C0D0E0F70\r\n"
            ":00081000E8\r\n"
            ":08082000111111111111111148\r\n"   // 8 bytes at 0x0820
            ":080828002222222222222222B8\r\n"   // 8 bytes at 0x0828
            ":020000040021D9\r\n"                // passed over
            ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n"
            ":020000040030CA\r\n"
            ":0E0000000102030405060708090001020304BB\r\n"
            ":020000040020DA\r\n"
            ":0400000241424344F0\r\n"            // types 02, 03, 05 passed over
            ":0400000341424344EF\r\n"
            ":0400000541424344ED\r\n"
            ":08000000313233343536373854\r\n"
            ":0200000400F00A\r\n"
            ":1003F0000102030405060708090A0B0C0D0E0F1075\r\n"
            ":00000001FF\r\n"
            ":1008F000000102030405060708090A0B0C0D0E0F80\r\n");
        QCOMPARE(ValidateHexFile(Hex), 1);
        QCOMPARE(ConvertHexToMcp(Hex, Files), 1);
        // The two 8-byte records at 0x0820 and 0x0828 are not merged; each fills its own half of a
        // line at 000820. The empty record at 0x0810 gives no line.
        QCOMPARE(Region(Files.ProgMemFile),
                 "000800 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
                 "000820 11 11 11 11 11 11 11 11 FF FF FF FF FF FF FF FF \r\n"
                 "000820 FF FF FF FF FF FF FF FF 22 22 22 22 22 22 22 22 \r\n");
        // Fourteen bytes leave the last two places FF.
        QCOMPARE(Region(Files.ConfigFile), "300000 01 02 03 04 05 06 07 08 09 00 01 02 03 04 FF FF \r\n");
        QCOMPARE(Region(Files.UserIdFile), "200000 31 32 33 34 35 36 37 38 FF FF FF FF FF FF FF FF \r\n");
        // EEPROM at 0xF003F0 is written with the offset 0003F0, dropping the 0xF00000 base; the
        // record after the end record does not appear.
        QCOMPARE(Region(Files.EeDataFile), "0003F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 \r\n");
    }

    // A 32-byte record is split into two lines, at 000800 and 000810.
    void ImportMultiLineRecord()
    {
        const QString Hex = WriteFile(QStringLiteral("m.hex"),
            ":200800000000000000000000000000000000000000000000000000000000000000000000D8\n:00000001FF\n");
        QCOMPARE(ConvertHexToMcp(Hex, Files), 1);
        QCOMPARE(Region(Files.ProgMemFile).count("\r\n"), 2);
        QVERIFY(Region(Files.ProgMemFile).contains("000810 00"));
        // The EEPROM file is written even with no EEPROM data, empty rather than missing.
        QCOMPARE(Region(Files.EeDataFile), QByteArray());
    }

    // Neither a refused image (-2) nor a missing one (-6) touches an existing region file.
    void ImportFailureLeavesRegionFiles()
    {
        const QByteArray Before = "000800 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA\r\n";
        QFile File(Files.PathOf(Files.ProgMemFile));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Before);
        File.close();
        const QString Hex = WriteFile(QStringLiteral("bad.hex"), ":10080800000102030405060708090A0B0C0D0E0F68\n:00000001FF\n");
        QCOMPARE(ConvertHexToMcp(Hex, Files), -2);
        QCOMPARE(ConvertHexToMcp(Dir.filePath(QStringLiteral("none.hex")), Files), -6);
        QCOMPARE(Region(Files.ProgMemFile), Before);
    }

    // A failing import leaves the set as it was: no file of the new image in
    // place, none of the old lost, and no temporary file beside them.
    void ImportReplacesAllOrNothing_data()
    {
        QTest::addColumn<QString>("InTheWay");
        // A SizeLimit of -1 means no limit.
        QTest::addColumn<qint64>("SizeLimit");
        QTest::newRow("EEPROM file is a folder") << Files.EeDataFile << qint64(-1);
        QTest::newRow("configuration file is a folder") << Files.ConfigFile << qint64(-1);
        // The EEPROM file, written after the program file, is the larger one.
        QTest::newRow("file size limit reached part way") << QString() << qint64(120);
    }

    // The first import makes all four region files, then one is replaced by a folder or the file
    // size is capped before a second import that must fail.
    void ImportReplacesAllOrNothing()
    {
        QFETCH(QString, InTheWay);
        QFETCH(qint64, SizeLimit);
        const QString Old = WriteFile(QStringLiteral("old.hex"),
            ":10080000AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA48\r\n"
            ":020000040020DA\r\n:08000000313233343536373854\r\n"
            ":020000040030CA\r\n:0E0000000102030405060708090001020304BB\r\n"
            ":00000001FF\r\n");
        QCOMPARE(ConvertHexToMcp(Old, Files), 1);
        if (!InTheWay.isEmpty()) {
            QVERIFY(QFile::remove(Files.PathOf(InTheWay)));
            QVERIFY(QDir().mkdir(Files.PathOf(InTheWay)));
        }
        const QDir Folder(Files.Folder);
        // Hidden entries are listed too, so a temporary file left behind would show up as an extra
        // name.
        const QStringList NamesBefore = Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QMap<QString, QByteArray> Before;
        for (const QString& Name : {Files.ProgMemFile, Files.EeDataFile, Files.UserIdFile, Files.ConfigFile})
            Before[Name] = Region(Name);

        const QString New = WriteFile(QStringLiteral("new.hex"),
            ":10080000000102030405060708090A0B0C0D0E0F70\r\n"
            ":0200000400F00A\r\n"
            ":1000000000000000000000000000000000000000F0\r\n"
            ":1000100000000000000000000000000000000000E0\r\n"
            ":1000200000000000000000000000000000000000D0\r\n"
            ":1000300000000000000000000000000000000000C0\r\n"
            ":00000001FF\r\n");
        int Result = 0;
        {
            // The scope ends the limit before the checks below, which read files and may write
            // test output.
            FileSizeLimit Limit(SizeLimit);
            Result = ConvertHexToMcp(New, Files);
        }
        // With the cap at 120 the program file, one 57-byte line, fits, but the EEPROM file's four
        // lines come to 228 bytes and its write fails.
        QCOMPARE(Result, int(HexRegionFileError));
        QCOMPARE(Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), NamesBefore);
        for (auto it = Before.cbegin(); it != Before.cend(); ++it)
            QCOMPARE(Region(it.key()), it.value());
        if (!InTheWay.isEmpty())
            QVERIFY(QFileInfo(Files.PathOf(InTheWay)).isDir());

        // Once nothing is in the way the same import goes through.
        if (!InTheWay.isEmpty())
            QVERIFY(QDir().rmdir(Files.PathOf(InTheWay)));
        QCOMPARE(ConvertHexToMcp(New, Files), 1);
        // Four 16-byte EEPROM records give four lines; the new image has no configuration data, so
        // the configuration file is empty.
        QCOMPARE(Region(Files.EeDataFile).count("\r\n"), 4);
        QCOMPARE(Region(Files.ConfigFile), QByteArray());
        // A successful import replaces the files in place, leaving the same names and no temporary
        // ones.
        QCOMPARE(Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), NamesBefore);
    }

    // Trailing spaces, CR alone, LF alone and a trailing blank line are all accepted, and
    // lower-case bytes are copied into the image as written.
    void ExportOneLineEach()
    {
        auto Put = [this](const QString& Name, const QByteArray& Text) {
            QFile File(Files.PathOf(Name));
            QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            File.write(Text);
        };
        Put(Files.ProgMemFile, Line16("000800", "01") + "\r\n");
        Put(Files.UserIdFile, Line16("200000", "ab") + " \n");
        Put(Files.ConfigFile, Line16("300000", "FF") + "\r");
        Put(Files.EeDataFile, Line16("000000", "00") + "\r\n\r\n");
        const QString Hex = Dir.filePath(QStringLiteral("out.hex"));
        QCOMPARE(ConvertMcpToHex(Hex, Files), 1);
        // The regions come out in the order program, user ID, configuration, EEPROM, each after
        // its type 04 record; EEPROM offset 000000 returns under upper address 0x00F0.
        QCOMPARE(ReadFile(Hex),
                 ":020000040000FA\r\n"
                 ":1008000001010101010101010101010101010101D8\r\n"
                 ":020000040020DA\r\n"
                 ":10000000abababababababababababababababab40\r\n"
                 ":020000040030CA\r\n"
                 ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n"
                 ":0200000400F00A\r\n"
                 ":1000000000000000000000000000000000000000F0\r\n"
                 ":00000001FF\r\n");
        QCOMPARE(ValidateHexFile(Hex), 1);
    }

    // Missing and empty region files both yield an image holding only the end record.
    void ExportEmptyOrMissing()
    {
        const QString Hex = Dir.filePath(QStringLiteral("empty.hex"));
        QCOMPARE(ConvertMcpToHex(Hex, Files), 1); // no region files at all
        QCOMPARE(ReadFile(Hex), ":00000001FF\r\n");
        for (const QString& Name : {Files.ProgMemFile, Files.EeDataFile, Files.UserIdFile, Files.ConfigFile}) {
            QFile File(Files.PathOf(Name));
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ConvertMcpToHex(Hex, Files), 1);
        QCOMPARE(ReadFile(Hex), ":00000001FF\r\n");
    }

    void ExportRefusesBrokenLine_data()
    {
        QTest::addColumn<QByteArray>("Line");
        QTest::newRow("short") << QByteArray("000800 01 02 03");
        QTest::newRow("non-hex address") << Line16("00G800", "01");
        QTest::newRow("non-hex byte") << Line16("000800", "0x");
    }

    // A bad second line fails the whole export and leaves no output file; the region error is
    // reported even when the target is a folder.
    void ExportRefusesBrokenLine()
    {
        QFETCH(QByteArray, Line);
        QFile File(Files.PathOf(Files.ProgMemFile));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Line16("000800", "01") + "\r\n" + Line + "\r\n");
        File.close();
        const QString Hex = Dir.filePath(QStringLiteral("broken.hex"));
        QFile::remove(Hex);
        QCOMPARE(ConvertMcpToHex(Hex, Files), int(HexRegionFileError));
        QVERIFY(!QFile::exists(Hex));
        QCOMPARE(ConvertMcpToHex(Dir.path(), Files), int(HexRegionFileError));
    }

    void ExportCannotWrite()
    {
        // A target in a folder that does not exist gives HexCannotWrite.
        QCOMPARE(ConvertMcpToHex(Dir.filePath(QStringLiteral("no/such/folder/x.hex")), Files), int(HexCannotWrite));
        // A disk that fills while the file is written: no shortened file is
        // passed off as the export.
        QFile File(Files.PathOf(Files.ProgMemFile));
        QVERIFY(File.open(QIODevice::WriteOnly));
        // Eight lines export to 17 + 8 * 45 + 13 = 390 bytes, far past the 120-byte cap set below.
        File.write((Line16("000800", "01") + "\r\n").repeated(8));
        File.close();
        const QString Hex = Dir.filePath(QStringLiteral("full.hex"));
        int Result = 0;
        {
            FileSizeLimit Limit(120);
            Result = ConvertMcpToHex(Hex, Files);
        }
        QCOMPARE(Result, int(HexCannotWrite));
        // The partly written target must be gone, not left as a short image.
        QVERIFY(!QFile::exists(Hex));
    }

    // With 2, addresses 0x0000 and up go to the program file and 0x2100 and up to the EEPROM file
    // at offset 0; other addresses and any nonzero upper address are passed over.
    void TwoRegion()
    {
        const QString Hex = WriteFile(QStringLiteral("two.hex"),
            ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
            ":1021000001010101010101010101010101010101BF\r\n"
            ":10300000000102030405060708090A0B0C0D0E0F48\r\n" // neither region
            ":020000040030CA\r\n"
            ":10000000000102030405060708090A0B0C0D0E0F78\r\n" // upper address not 0
            ":00000001FF\r\n");
        QFile Config(Files.PathOf(Files.ConfigFile));
        QVERIFY(Config.open(QIODevice::WriteOnly));
        Config.write("keep");
        Config.close();
        QCOMPARE(ConvertHexToMcp(2, Hex, Files), 1);
        QCOMPARE(Region(Files.ProgMemFile), "000000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n");
        QCOMPARE(Region(Files.EeDataFile), "000000 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 \r\n");
        // The two-region import leaves the configuration file as it was.
        QCOMPARE(Region(Files.ConfigFile), "keep");
        QFile::remove(Files.PathOf(Files.ConfigFile));
        const QString Out = Dir.filePath(QStringLiteral("two-out.hex"));
        QCOMPARE(ConvertMcpToHex(2, Out, Files), 1);
        // The two-region export writes no type 04 records and puts EEPROM back at 0x2100.
        QCOMPARE(ReadFile(Out),
                 ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                 ":1021000001010101010101010101010101010101BF\r\n"
                 ":00000001FF\r\n");
    }

    // A tool we did not write makes the image; ours takes it apart into region
    // files and puts it back together, and srec_cmp finds both the same.
    void RoundTripWithSrecord()
    {
        const QString Source = Dir.filePath(QStringLiteral("srec.hex"));
        QProcess Cat;
        // The generated ranges cover program memory 0x800 to 0x1800, user ID, configuration and
        // EEPROM at 0xF00000 to 0xF00400, in 16-byte records.
        Cat.start(QStringLiteral("srec_cat"),
                  {QStringLiteral("-generate"), QStringLiteral("0x800"), QStringLiteral("0x1800"),
                   QStringLiteral("-repeat-string"), QStringLiteral("Vantelo round trip "),
                   QStringLiteral("-generate"), QStringLiteral("0x200000"), QStringLiteral("0x200010"),
                   QStringLiteral("-constant"), QStringLiteral("0x42"),
                   QStringLiteral("-generate"), QStringLiteral("0x300000"), QStringLiteral("0x300010"),
                   QStringLiteral("-repeat-data"), QStringLiteral("0x0F"), QStringLiteral("0x1E"),
                   QStringLiteral("-generate"), QStringLiteral("0xF00000"), QStringLiteral("0xF00400"),
                   QStringLiteral("-repeat-data"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("-o"), Source, QStringLiteral("-intel"),
                   QStringLiteral("-output_block_size=16")});
        QVERIFY(Cat.waitForFinished(30000));
        QCOMPARE(Cat.exitCode(), 0);
        QCOMPARE(ConvertHexToMcp(Source, Files), 1);
        // 0x1000 program bytes make 256 lines and 0x400 EEPROM bytes make 64.
        QCOMPARE(Region(Files.ProgMemFile).count("\r\n"), 0x1000 / 16);
        QCOMPARE(Region(Files.EeDataFile).count("\r\n"), 0x400 / 16);
        const QString Back = Dir.filePath(QStringLiteral("back.hex"));
        QCOMPARE(ConvertMcpToHex(Back, Files), 1);
        QProcess Cmp;
        // srec_cmp exits with 0 only if both images hold the same bytes at the same addresses; its
        // error output becomes the failure message.
        Cmp.start(QStringLiteral("srec_cmp"), {Source, QStringLiteral("-intel"), Back, QStringLiteral("-intel")});
        QVERIFY(Cmp.waitForFinished(30000));
        QVERIFY2(Cmp.exitCode() == 0, Cmp.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestHexFileAccess)
#include "tst_HexFileAccess.moc"
