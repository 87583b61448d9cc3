/*
 * Converts between Intel hex files and region text files, whose lines hold a 6-digit hex address
 * and then data bytes, each followed by a space. ValidateHexFile checks the whole file first.
 * Import then parses each record again, takes the upper address from type-4 records, and lets a
 * RecordTarget choose the output file and line address; all outputs are written at the end. Export
 * reads the region files in order and emits a data record per line, adding a type-4 record
 * whenever address bits 16–23 change, then the end record. The layout number picks the four-region
 * or two-region address map.
 */
#include "HexFileAccess.h"

#include "FileFunctions.h"

#include <QSaveFile>

#include <functional>
#include <vector>

namespace HexFileAccess {
namespace {

// One decoded record: Count is the data byte count, Address the 16-bit load offset, and Data
// exactly Count bytes.
struct HexRecord
{
    int Count = 0;
    quint16 Address = 0;
    int Type = 0;
    QByteArray Data;
};

// Checks one ":" line in full: every digit the record needs is hex, the line
// holds them all, and the sum adds up. Data records must fit the 16-byte lines
// the import makes of them.
int ParseRecord(const QByteArray& Line, HexRecord& Record)
{
    // The shortest record, ":" plus count, address, type and checksum digits, is 11 characters.
    if (Line.size() < 11)
        return HexBadRecord;
    auto ByteAt = [&Line](int k) {
        const int Hi = RegionFile::HexDigitValue(Line.at(1 + 2 * k));
        const int Lo = RegionFile::HexDigitValue(Line.at(2 + 2 * k));
        return (Hi < 0 || Lo < 0) ? -1 : Hi * 16 + Lo;
    };
    const int Count = ByteAt(0);
    // Count+5 bytes are needed: count, two address bytes, type, the data and the checksum.
    if (Count < 0 || Line.size() < 1 + 2 * (Count + 5))
        return HexBadRecord;
    int Sum = 0;
    QByteArray Bytes;
    Bytes.reserve(Count + 5);
    for (int k = 0; k < Count + 5; ++k) {
        const int b = ByteAt(k);
        if (b < 0)
            return HexBadRecord;
        Sum += b;
        Bytes.append(char(b));
    }
    // All bytes, checksum included, must sum to 0 modulo 256.
    if ((Sum & 0xFF) != 0)
        return HexBadRecord;
    Record.Count = Count;
    Record.Address = quint16((quint8(Bytes.at(1)) << 8) | quint8(Bytes.at(2)));
    Record.Type = quint8(Bytes.at(3));
    Record.Data = Bytes.mid(4, Count);
    // An upper-address record carries exactly two bytes.
    if (Record.Type == 4 && Count != 2)
        return HexBadRecord;
    if (Record.Type == 0 && Count > 0) {
        // The record must lie within whole 16-byte lines from its aligned start. Address 0x0004
        // with 8 bytes gives 4+8=12, which is within 16, so it passes; address 0x0008 with 16
        // bytes gives 24, which is more than 16, so it is HexNotPadded.
        const int Lines = (Count + 15) / 16;
        if (Record.Address % 16 + Count > 16 * Lines)
            return HexNotPadded;
    }
    return HexValid;
}

QByteArray RecordLine(int Count, quint32 Address, int Type, const QByteArray& DataDigits, const QByteArray& Data)
{
    // The checksum is the two's complement of the low byte of the sum. For the end record the sum
    // is 1, which gives FF, as in ":00000001FF".
    int Sum = Count + int((Address >> 8) & 0xFF) + int(Address & 0xFF) + Type;
    for (const char b : Data)
        Sum += quint8(b);
    const QString Head = QLatin1Char(':') + RegionFile::HexPad(Count, 2) + RegionFile::HexPad(Address & 0xFFFF, 4)
                         + RegionFile::HexPad(Type, 2);
    return Head.toLatin1() + DataDigits + RegionFile::HexPad((0x100 - (Sum & 0xFF)) & 0xFF, 2).toLatin1();
}

QByteArray UpperAddressRecord(quint32 Upper)
{
    QByteArray Data;
    Data.append(char(0));
    Data.append(char(Upper & 0xFF));
    // The digits "00XX" and the data bytes {0, XX} describe the same two bytes. The digits feed
    // the text and the bytes feed the checksum.
    return RecordLine(2, 0, 4, RegionFile::HexPad(Upper & 0xFF, 4).toLatin1(), Data);
}

bool WriteWhole(const QString& Path, const QByteArray& Text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    if (File.write(Text) != Text.size())
        return false;
    return File.commit();
}

// Where a data record's lines go: the index of the output file, or -1 to pass
// it over, and the address of its first line.
using RecordTarget = std::function<int(quint32 Upper, quint32 AlignedAddress, quint32& FirstLine)>;

int Import(const QString& FileName, const QStringList& OutPaths, const RecordTarget& Target)
{
    // Only a file that passes the full check is converted. This is why the parse failure below is
    // unreachable.
    const int Check = ValidateHexFile(FileName);
    if (Check < 0)
        return Check;
    QList<QByteArray> Lines;
    if (!FileFunctions::ReadLines(FileName, Lines))
        return HexUnreadable;

    // One text buffer per output. Every output is rewritten, empty if no record landed in it.
    std::vector<QByteArray> Out(size_t(OutPaths.size()));
    quint32 Upper = 0;
    for (const QByteArray& Line : std::as_const(Lines)) {
        // Lines that are not ":" records are the blank or whitespace lines that validation let
        // through.
        if (!Line.startsWith(':'))
            continue;
        HexRecord Record;
        if (ParseRecord(Line, Record) != HexValid)
            return HexBadRecord; // cannot happen after the check
        // Lines after the end record are ignored, as they are in validation.
        if (Record.Type == 1)
            break;
        if (Record.Type == 4) {
            Upper = (quint8(Record.Data.at(0)) << 8) | quint8(Record.Data.at(1));
            continue;
        }
        if (Record.Type != 0)
            continue;
        quint32 FirstLine = 0;
        // The target sees the address rounded down to 16. For example, 0x0104 is passed as 0x0100.
        const int Index = Target(Upper, Record.Address & ~0xFu, FirstLine);
        if (Index < 0)
            continue;
        const int Offset = Record.Address % 16;
        // The record is laid into whole lines padded with 0xFF. Address 0x0104 with 8 bytes gives
        // one line at FirstLine, holding FF FF FF FF, the 8 bytes, then eight more FF.
        QByteArray Image(16 * ((Record.Count + 15) / 16), char(0xFF));
        Image.replace(Offset, Record.Count, Record.Data);
        for (int j = 0; j < Record.Count; j += 16) {
            QString Text = RegionFile::HexPad(FirstLine + quint32(j), 6) + QLatin1Char(' ');
            for (int i = j; i < j + 16; ++i)
                Text += RegionFile::HexPad(quint8(Image.at(i)), 2) + QLatin1Char(' ');
            Out[size_t(Index)] += Text.toLatin1() + "\r\n";
        }
    }
    // Outputs are written only after the whole input has been converted.
    for (qsizetype k = 0; k < OutPaths.size(); ++k)
        if (!WriteWhole(OutPaths.at(k), Out[size_t(k)]))
            return HexRegionFileError;
    return HexValid;
}

// AddressOffset is added to every line address of the file at Path.
struct ExportSource
{
    QString Path;
    quint32 AddressOffset;
};

int Export(const QString& FileName, const QList<ExportSource>& Sources, quint32 PreviousAddress)
{
    QByteArray Text;
    for (const ExportSource& Source : Sources) {
        QList<QByteArray> Lines;
        // A region that was never read or imported has no file: nothing to export.
        if (!FileFunctions::FileExists(Source.Path))
            continue;
        if (!FileFunctions::ReadLines(Source.Path, Lines))
            return HexRegionFileError;
        for (const QByteArray& Line : std::as_const(Lines)) {
            if (RegionFile::IsBlank(Line))
                continue;
            quint32 LineAddress = 0;
            RegionFile::LineBytes Bytes;
            // Columns 7+3i hold byte i's digits: the 6 address digits and a space come first. The
            // digits are copied verbatim, and the parsed bytes give the checksum.
            if (!RegionFile::ParseLine(Line, LineAddress, Bytes))
                return HexRegionFileError;
            const quint32 Address = LineAddress + Source.AddressOffset;
            // A type-4 record is emitted when address bits 16–23 differ from the previous line's.
            // The previous address passed in decides whether the first line gets one.
            if (((Address >> 16) & 0xFF) != ((PreviousAddress >> 16) & 0xFF))
                Text += UpperAddressRecord((Address >> 16) & 0xFF) + "\r\n";
            QByteArray Digits;
            QByteArray Data;
            for (int i = 0; i < RegionFile::BytesPerLine; ++i) {
                Digits += Line.mid(7 + 3 * i, 2);
                Data.append(char(Bytes[size_t(i)]));
            }
            Text += RecordLine(16, Address, 0, Digits, Data) + "\r\n";
            PreviousAddress = Address;
        }
    }
    Text += ":00000001FF\r\n";
    return WriteWhole(FileName, Text) ? HexValid : HexCannotWrite;
}

}

int ValidateHexFile(const QString& FileName)
{
    QList<QByteArray> Lines;
    if (!FileFunctions::ReadLines(FileName, Lines))
        return HexUnreadable;
    if (Lines.isEmpty())
        return HexNoLines;
    for (const QByteArray& Line : std::as_const(Lines)) {
        // An empty line is treated like a blank one.
        const char First = Line.isEmpty() ? ' ' : Line.at(0);
        if (First == ':') {
            HexRecord Record;
            const int r = ParseRecord(Line, Record);
            if (r != HexValid)
                return r;
            if (Record.Type == 1)
                return HexValid;
        } else if (First != ' ' && First != '\t' && First != '\r' && First != '\n') {
            return HexBadLineStart;
        }
    }
    return HexNoEndRecord;
}

int ConvertHexToMcp(const QString& FileName, const RegionFileSet& Files)
{
    enum { Prog, EeData, UserId, Config };
    const QStringList Paths = {Files.PathOf(Files.ProgMemFile), Files.PathOf(Files.EeDataFile),
                               Files.PathOf(Files.UserIdFile), Files.PathOf(Files.ConfigFile)};
    return Import(FileName, Paths, [](quint32 Upper, quint32 Aligned, quint32& FirstLine) -> int {
        if (Upper <= 0x1F) {
            FirstLine = Aligned + Upper * 0x10000;
            return Prog;
        }
        switch (Upper) {
        case 0x20: FirstLine = Aligned + 0x200000; return UserId;
        case 0x30: FirstLine = Aligned + 0x300000; return Config;
        case 0xF0: FirstLine = Aligned; return EeData;
        default: return -1;
        }
    });
}

int ConvertHexToMcpTwoRegion(const QString& FileName, const RegionFileSet& Files)
{
    enum { Prog, EeData };
    const QStringList Paths = {Files.PathOf(Files.ProgMemFile), Files.PathOf(Files.EeDataFile)};
    return Import(FileName, Paths, [](quint32 Upper, quint32 Aligned, quint32& FirstLine) -> int {
        if (Upper != 0)
            return -1;
        if (Aligned <= 0x1FFF) {
            FirstLine = Aligned;
            return Prog;
        }
        if (Aligned >= 0x2100 && Aligned <= 0x22FF) {
            FirstLine = Aligned - 0x2100;
            return EeData;
        }
        return -1;
    });
}

int ConvertMcpToHex(const QString& FileName, const RegionFileSet& Files)
{
    return Export(FileName,
                  {{Files.PathOf(Files.ProgMemFile), 0},
                   {Files.PathOf(Files.UserIdFile), 0},
                   {Files.PathOf(Files.ConfigFile), 0},
                   {Files.PathOf(Files.EeDataFile), 0xF00000}},
                  0x7FFFFF);
}

int ConvertMcpToHexTwoRegion(const QString& FileName, const RegionFileSet& Files)
{
    return Export(FileName, {{Files.PathOf(Files.ProgMemFile), 0}, {Files.PathOf(Files.EeDataFile), 0x2100}}, 0);
}

int ConvertHexToMcp(int HexLayout, const QString& FileName, const RegionFileSet& Files)
{
    // Layout 1 selects the four-region map; any other value selects the two-region one.
    return HexLayout == 1 ? ConvertHexToMcp(FileName, Files) : ConvertHexToMcpTwoRegion(FileName, Files);
}

int ConvertMcpToHex(int HexLayout, const QString& FileName, const RegionFileSet& Files)
{
    return HexLayout == 1 ? ConvertMcpToHex(FileName, Files) : ConvertMcpToHexTwoRegion(FileName, Files);
}

}
