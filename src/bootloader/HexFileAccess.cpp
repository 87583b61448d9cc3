#include "HexFileAccess.h"

#include "FileFunctions.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>

#include <functional>
#include <vector>

namespace HexFileAccess {
namespace {

// The unit's memories (48 KB of program memory, 1 KB of EEPROM, a few bytes of
// ID and configuration) make well under 1 MB of HEX text even in one-byte
// records. Sixteen times that still takes an image of the import's whole
// 2 MB program address range in 16-byte records (about 6 MB), and keeps a
// file that no image can be from being read into memory.
constexpr qint64 MaxHexFileSize = 16 * 1024 * 1024;

struct HexRecord
{
    int Count = 0;
    quint16 Address = 0;
    int Type = 0;
    std::array<quint8, 255> Data{};
};

// Checks one ":" line in full: every digit the record needs is hex, the line
// holds them all, and the sum adds up. Data records must fit the 16-byte lines
// the import makes of them.
int ParseRecord(QByteArrayView Line, HexRecord& Record)
{
    if (Line.size() < 11)
        return HexBadRecord;
    const char* Digits = Line.data() + 1;
    auto ByteAt = [Digits](int k) {
        const int Hi = RegionFile::HexDigitValue(Digits[2 * k]);
        const int Lo = RegionFile::HexDigitValue(Digits[2 * k + 1]);
        return (Hi < 0 || Lo < 0) ? -1 : Hi * 16 + Lo;
    };
    const int Count = ByteAt(0);
    if (Count < 0 || Line.size() < 1 + 2 * (Count + 5))
        return HexBadRecord;
    int Sum = Count;
    int Head[3];
    for (int k = 0; k < 3; ++k) {
        Head[k] = ByteAt(1 + k);
        if (Head[k] < 0)
            return HexBadRecord;
        Sum += Head[k];
    }
    for (int i = 0; i <= Count; ++i) { // the data bytes and the checksum
        const int b = ByteAt(4 + i);
        if (b < 0)
            return HexBadRecord;
        Sum += b;
        if (i < Count)
            Record.Data[size_t(i)] = quint8(b);
    }
    if ((Sum & 0xFF) != 0)
        return HexBadRecord;
    Record.Count = Count;
    Record.Address = quint16((Head[0] << 8) | Head[1]);
    Record.Type = Head[2];
    if (Record.Type == 4 && Count != 2)
        return HexBadRecord;
    if (Record.Type == 0 && Count > 0) {
        const int Lines = (Count + 15) / 16;
        if (Record.Address % 16 + Count > 16 * Lines)
            return HexNotPadded;
    }
    return HexValid;
}

char* PutHex(char* Out, quint32 Value, int Width)
{
    for (int k = Width - 1; k >= 0; --k) {
        Out[k] = RegionFile::UpperHexDigits[Value & 0xF];
        Value >>= 4;
    }
    return Out + Width;
}

// One record with its line end; Digits are the data as they are to be
// written, Data their values for the checksum.
void AppendRecord(QByteArray& Text, int Count, quint32 Address, int Type, const char* Digits, const quint8* Data)
{
    const qsizetype At = Text.size();
    Text.resize(At + 13 + 2 * Count);
    char* Out = Text.data() + At;
    int Sum = Count + int((Address >> 8) & 0xFF) + int(Address & 0xFF) + Type;
    for (int i = 0; i < Count; ++i)
        Sum += Data[i];
    *Out++ = ':';
    Out = PutHex(Out, quint32(Count), 2);
    Out = PutHex(Out, Address & 0xFFFF, 4);
    Out = PutHex(Out, quint32(Type), 2);
    Out = std::copy_n(Digits, 2 * Count, Out);
    Out = PutHex(Out, quint32(0x100 - (Sum & 0xFF)) & 0xFF, 2);
    *Out++ = '\r';
    *Out = '\n';
}

void AppendUpperAddressRecord(QByteArray& Text, quint32 Upper)
{
    const quint8 Data[2] = {0, quint8(Upper)};
    char Digits[4];
    PutHex(Digits, Upper & 0xFF, 4);
    AppendRecord(Text, 2, 0, 4, Digits, Data);
}

bool WriteWhole(const QString& Path, const QByteArray& Text)
{
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    // A short write can still sit in the buffer: a failing flush must stop
    // the commit, or a shortened file takes the old one's place.
    if (File.write(Text) != Text.size() || !File.flush())
        return false;
    return File.commit();
}

// The whole HEX file, refused as unreadable when it is no regular file and as
// too large before it is read.
int ReadHexFile(const QString& FileName, QByteArray& Text)
{
    switch (FileFunctions::ReadRegularFile(FileName, MaxHexFileSize, Text)) {
    case FileFunctions::ReadResult::Read: return HexValid;
    case FileFunctions::ReadResult::TooLarge: return HexTooLarge;
    default: return HexUnreadable;
    }
}

int Validate(QByteArrayView Text)
{
    FileFunctions::LineCursor Cursor(Text);
    QByteArrayView Line;
    if (!Cursor.Next(Line))
        return HexNoLines;
    HexRecord Record;
    do {
        const char First = Line.isEmpty() ? ' ' : Line.front();
        if (First == ':') {
            const int r = ParseRecord(Line, Record);
            if (r != HexValid)
                return r;
            if (Record.Type == 1)
                return HexValid;
        } else if (First != ' ' && First != '\t' && First != '\r' && First != '\n') {
            return HexBadLineStart;
        }
    } while (Cursor.Next(Line));
    return HexNoEndRecord;
}

// Where a data record's lines go: the index of the output file, or -1 to pass
// it over, and the address of its first line.
using RecordTarget = std::function<int(quint32 Upper, quint32 AlignedAddress, quint32& FirstLine)>;

// A region-file line as the import writes it: address, then each byte with a blank after it.
constexpr int ImportLineLength = 6 + 1 + 3 * RegionFile::BytesPerLine + 2;

void AppendImportLine(QByteArray& Text, quint32 Address, const quint8* Bytes)
{
    Q_ASSERT(Address <= 0xFFFFFF);
    const qsizetype At = Text.size();
    Text.resize(At + ImportLineLength);
    char* Out = PutHex(Text.data() + At, Address, 6);
    *Out++ = ' ';
    for (int i = 0; i < RegionFile::BytesPerLine; ++i) {
        Out = PutHex(Out, Bytes[i], 2);
        *Out++ = ' ';
    }
    *Out++ = '\r';
    *Out = '\n';
}

int Import(const QString& FileName, const QStringList& OutPaths, const RecordTarget& Target)
{
    QByteArray Text;
    if (const int r = ReadHexFile(FileName, Text); r != HexValid)
        return r;
    // The whole file is checked before a region file is touched; the import
    // below reads the same bytes, so what was checked is what is imported.
    if (const int r = Validate(Text); r != HexValid)
        return r;

    std::vector<QByteArray> Out(size_t(OutPaths.size()));
    quint32 Upper = 0;
    FileFunctions::LineCursor Cursor(Text);
    QByteArrayView Line;
    HexRecord Record;
    while (Cursor.Next(Line)) {
        if (!Line.startsWith(':'))
            continue;
        if (ParseRecord(Line, Record) != HexValid)
            return HexBadRecord; // cannot happen after the check
        if (Record.Type == 1)
            break;
        if (Record.Type == 4) {
            Upper = (quint32(Record.Data[0]) << 8) | Record.Data[1];
            continue;
        }
        if (Record.Type != 0)
            continue;
        quint32 FirstLine = 0;
        const int Index = Target(Upper, Record.Address & ~0xFu, FirstLine);
        if (Index < 0)
            continue;
        const int Offset = Record.Address % 16;
        std::array<quint8, 16 * 16> Image;
        Image.fill(0xFF);
        std::copy_n(Record.Data.begin(), Record.Count, Image.begin() + Offset);
        for (int j = 0; j < Record.Count; j += 16)
            AppendImportLine(Out[size_t(Index)], FirstLine + quint32(j), Image.data() + j);
    }
    // The files make one image: a set half old, half new belongs to none.
    QList<std::pair<QString, QByteArray>> Files;
    for (qsizetype k = 0; k < OutPaths.size(); ++k)
        Files.append({OutPaths.at(k), Out[size_t(k)]});
    return FileFunctions::ReplaceFiles(Files) ? HexValid : HexRegionFileError;
}

struct ExportSource
{
    QString Path;
    quint32 AddressOffset;
};

int Export(const QString& FileName, const QList<ExportSource>& Sources, quint32 PreviousAddress)
{
    QByteArray Text;
    for (const ExportSource& Source : Sources) {
        // A region that was never read or imported has no file: nothing to export.
        if (!FileFunctions::FileExists(Source.Path))
            continue;
        QFile File(Source.Path);
        if (!File.open(QIODevice::ReadOnly))
            return HexRegionFileError;
        const QByteArray Region = File.readAll();
        if (File.error() != QFileDevice::NoError)
            return HexRegionFileError;
        // 45 characters of HEX for each 57 of a region file.
        Text.reserve(Text.size() + Region.size() * 4 / 5 + 64);
        FileFunctions::LineCursor Cursor(Region);
        QByteArrayView Line;
        while (Cursor.Next(Line)) {
            if (RegionFile::IsBlank(Line))
                continue;
            quint32 LineAddress = 0;
            RegionFile::LineBytes Bytes;
            if (!RegionFile::ParseLine(Line, LineAddress, Bytes))
                return HexRegionFileError;
            const quint32 Address = LineAddress + Source.AddressOffset;
            if (((Address >> 16) & 0xFF) != ((PreviousAddress >> 16) & 0xFF))
                AppendUpperAddressRecord(Text, (Address >> 16) & 0xFF);
            // The data digits go out as the line has them, in either case.
            char Digits[2 * RegionFile::BytesPerLine];
            for (int i = 0; i < RegionFile::BytesPerLine; ++i) {
                Digits[2 * i] = Line.at(7 + 3 * i);
                Digits[2 * i + 1] = Line.at(8 + 3 * i);
            }
            AppendRecord(Text, RegionFile::BytesPerLine, Address, 0, Digits, Bytes.data());
            PreviousAddress = Address;
        }
    }
    Text += ":00000001FF\r\n";
    return WriteWhole(FileName, Text) ? HexValid : HexCannotWrite;
}

}

int ValidateHexFile(const QString& FileName)
{
    QByteArray Text;
    if (const int r = ReadHexFile(FileName, Text); r != HexValid)
        return r;
    return Validate(Text);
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
    return HexLayout == 1 ? ConvertHexToMcp(FileName, Files) : ConvertHexToMcpTwoRegion(FileName, Files);
}

int ConvertMcpToHex(int HexLayout, const QString& FileName, const RegionFileSet& Files)
{
    return HexLayout == 1 ? ConvertMcpToHex(FileName, Files) : ConvertMcpToHexTwoRegion(FileName, Files);
}

}
