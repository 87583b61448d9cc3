/*
 * Drives the unit's boot loader through a BootLoaderLibrary: opening and closing the port, reading
 * a memory range into a region file, writing a region file back with a verify after each line,
 * erasing, and a few one-packet commands. The long operations set KeepRunning, yield to the event
 * loop before each request so it can be cleared, and emit StatusText as they go. Every library
 * result passes through Checked, which closes a lost or failed port so the next OpenPort opens it
 * afresh. Region files and ErrorFile are found in WorkFolder under the names the settings give.
 */
#include "BootComm.h"

#include "FileFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <vector>

namespace {
const QByteArray LineEnd = "\r\n";

// One parsed region-file line, kept with its text so that a verify mismatch can copy the line as
// written into the error file.
struct PlannedLine
{
    QByteArray Text;
    quint32 Address;
    RegionFile::LineBytes Bytes;
};
}

// Only a loss on this object's own handle closes the port and emits LineLost; losses on other
// handles are ignored. The destructor clears the callback before this object goes away.
BootComm::BootComm(BootLoaderLibrary& Library, QObject* Parent)
    : QObject(Parent), WorkFolder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)), Lib(Library)
{
    Lib.OnLineLost([this](qint32 Handle) {
        if (Handle != BootPortHandle)
            return;
        ClosePort();
        Q_EMIT LineLost();
    });
}

BootComm::~BootComm()
{
    Lib.OnLineLost({});
}

// A positive handle counts as open and is reused. A failed open stores the library's negative code
// as the handle, so the next call tries again.
qint32 BootComm::OpenPort()
{
    if (BootPortHandle <= 0)
        BootPortHandle = Lib.OpenPIC(BootPortName, BootBaudRate, BootReadTimeout);
    return BootPortHandle;
}

// The handle becomes -1 whether or not a port was open.
void BootComm::ClosePort()
{
    if (BootPortHandle > 0)
        Lib.ClosePIC(BootPortHandle);
    BootPortHandle = -1;
}

RegionFileSet BootComm::RegionFiles() const
{
    RegionFileSet Files;
    Files.Folder = WorkFolder;
    Files.ProgMemFile = ProgMemFile;
    Files.EeDataFile = EeDataFile;
    Files.UserIdFile = UserIdFile;
    Files.ConfigFile = ConfigFile;
    Files.ErrorFile = ErrorFile;
    return Files;
}

QString BootComm::WorkFilePath(const QString& Name) const
{
    return RegionFiles().PathOf(Name);
}

void BootComm::Yield()
{
    QCoreApplication::processEvents();
}

// Only the port-not-open and port-write-failed codes close the port; any other error leaves it
// open.
int BootComm::Checked(int Result)
{
    if ((Result == BootLib::PortNotOpen || Result == BootLib::PortWriteFailed) && BootPortHandle > 0)
        ClosePort();
    return Result;
}

BootRequest BootComm::Request(quint8 Command, quint8 DataLength, qint32 Address, quint8 BytesPerBlock,
                              quint8 BytesPerAddr) const
{
    BootRequest R;
    R.Command = Command;
    R.DataLength = DataLength;
    R.Address = Address;
    R.BytesPerBlock = BytesPerBlock;
    R.BytesPerAddress = BytesPerAddr;
    R.MaxRetries = BootMaxRetries;
    return R;
}

// StartAddress and EndAddress are device addresses, scaled by BytesPerAddr into byte offsets.
// Example: 0x800 to 0x80F with BytesPerAddr 1 gives Start 2048 and End 2063, which pass the checks
// and make a single line.
int BootComm::ReadMemoryToFile(qint32 StartAddress, qint32 EndAddress, quint8 BytesPerAddr, quint8 Command,
                               const QString& FileName)
{
    const qint64 Start = qint64(StartAddress) * BytesPerAddr;
    const qint64 End = qint64(EndAddress) * BytesPerAddr;
    // Lines carry the address of their first byte, so the range must be whole lines.
    if (BytesPerAddr == 0 || MaxReadPacket == 0 || Start % 16 != 0 || (End + 1) % 16 != 0)
        return BadSettings;
    // Written beside the region file, which it replaces only once the region
    // has been read whole: a read that fails or is stopped keeps the old file,
    // so a later write cannot take a short one for the program.
    QSaveFile File(WorkFilePath(FileName));
    if (!File.open(QIODevice::WriteOnly))
        return RegionFileError;

    KeepRunning = true;
    std::vector<quint8> Buffer(MaxReadPacket);
    qint64 Current = Start;
    QString Line;
    while (Current <= End) {
        Yield();
        if (!KeepRunning)
            return Aborted;
        // Each packet asks for what is left, at most MaxReadPacket bytes: with 200 bytes left and
        // MaxReadPacket 128 it asks for 128, then 72.
        const quint8 Length = quint8(std::min<qint64>(End + 1 - Current, MaxReadPacket));
        const BootRequest R = Request(Command, Length, qint32(Current / BytesPerAddr), BytesPerAddr, BytesPerAddr);
        const int n = Checked(Lib.ReadPIC(BootPortHandle, R, Buffer));
        if (n < 0)
            return n;
        // Bytes beyond the requested Length are ignored. A shorter reply leaves Current behind, so
        // the next packet asks again from there.
        for (int i = 0; i < std::min<int>(n, Length); ++i) {
            // Since Start is aligned, each line begins with its six-digit address and is written
            // as soon as its sixteenth byte lands.
            if (Current % 16 == 0)
                Line = HexPad(Current, 6);
            Line += QLatin1Char(' ') + HexPad(Buffer[size_t(i)], 2);
            ++Current;
            if (Current % 16 == 0 && File.write(Line.toLatin1() + LineEnd) < 0)
                return RegionFileError;
        }
        Q_EMIT StatusText(QStringLiteral("Reading: %1").arg(Current));
    }
    // A short write can still sit in the buffer: a failing flush must stop the commit.
    return File.flush() && File.commit() ? int(Done) : int(RegionFileError);
}

// Each line's 16 bytes are written at Address / BytesPerAddr, then verified with the command one
// lower. A mismatch is logged to the error file and the write goes on; any other failure stops it.
int BootComm::WriteMemoryFromFile(quint8 BytesPerBlock, quint8 BytesPerAddr, quint8 Command, const QString& FileName)
{
    if (BytesPerAddr == 0 || Command == 0)
        return BadSettings;
    // Replaced first, so a file refused below leaves no failed lines of an earlier write.
    QFile Errors(WorkFilePath(ErrorFile));
    if (!Errors.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return RegionFileError;
    QList<QByteArray> Lines;
    if (!FileFunctions::ReadLines(WorkFilePath(FileName), Lines))
        return RegionFileError;

    // Every line is checked before the first request, so a broken file
    // writes nothing rather than part of an image.
    const bool Eeprom = Command == 5;
    // Command 5 selects the EEPROM range, any other the program memory. Example: 0x800 to 0xBFFF
    // with BytesPerAddr 1 accepts a line at 0xBFF0 but refuses one at 0xBFF8, whose last byte
    // would be 0xC007.
    const qint64 Low = qint64(Eeprom ? EeDataStart : ProgMemStart) * BytesPerAddr;
    const qint64 High = qint64(Eeprom ? EeDataEnd : ProgMemEnd) * BytesPerAddr + BytesPerAddr - 1;
    std::vector<PlannedLine> Plan;
    for (const QByteArray& Text : std::as_const(Lines)) {
        if (RegionFile::IsBlank(Text))
            continue;
        PlannedLine P{Text, 0, {}};
        if (!RegionFile::ParseLine(Text, P.Address, P.Bytes))
            return RegionLineBroken;
        if (P.Address < Low || P.Address + RegionFile::BytesPerLine - 1 > High)
            return RegionLineOutside;
        Plan.push_back(P);
    }

    KeepRunning = true;
    int Result = Done;
    for (const PlannedLine& P : Plan) {
        Yield();
        // A stop after a mismatch still reports VerifyFailed, since the error file already holds
        // lines.
        if (!KeepRunning) {
            if (Result != VerifyFailed)
                Result = Aborted;
            break;
        }
        BootRequest R = Request(Command, RegionFile::BytesPerLine, qint32(P.Address / BytesPerAddr), BytesPerBlock,
                                BytesPerAddr);
        const int w = Checked(Lib.WritePIC(BootPortHandle, R, P.Bytes));
        if (w < 0) {
            Result = w;
            break;
        }
        R.Command = quint8(Command - 1);
        const int v = Checked(Lib.VerifyPIC(BootPortHandle, R, P.Bytes));
        // A mismatch does not break out of the loop: the remaining lines are still written, and
        // each mismatched line is logged.
        if (v == BootLib::VerifyMismatch) {
            if (Errors.write(P.Text + LineEnd) < 0) {
                Result = RegionFileError;
                break;
            }
            Result = VerifyFailed;
        } else if (v < 0) {
            Result = v;
            break;
        }
        Q_EMIT StatusText(QStringLiteral("Writing: %1").arg(R.Address));
    }
    // Close flushes the file. A write error found there replaces only an otherwise Done result.
    Errors.close();
    if (Errors.error() != QFileDevice::NoError && Result == Done)
        Result = RegionFileError;
    return Result;
}

// One packet per EraseBlockSize step: command 3, count 1 and the address in three bytes, low byte
// first. Example: 0x800 to 0xBFFF with blocks of 64 sends 736 packets, the last at 0xBFC0. Address
// is 64-bit, so stepping past a high EndAddress does not wrap.
int BootComm::EraseProgramMemory(qint32 StartAddress, qint32 EndAddress)
{
    if (EraseBlockSize == 0)
        return BadSettings;
    KeepRunning = true;
    qint64 Address = StartAddress;
    while (Address <= EndAddress) {
        Yield();
        if (!KeepRunning)
            return Aborted;
        std::array<quint8, 255> Packet{3, 1, quint8(Address & 0xFF), quint8((Address >> 8) & 0xFF),
                                       quint8((Address >> 16) & 0xFF)};
        const int r = Checked(Lib.SendGetPacket(BootPortHandle, Packet, 5, int(Packet.size()), 5));
        if (r < 0)
            return r;
        Address += EraseBlockSize;
        Q_EMIT StatusText(QStringLiteral("Erasing: %1").arg(Address));
    }
    return Done;
}

// The reply's bytes 3 and 2 form the text, so bytes 2 and 3 of 5 and 1 give "V1.5". An error code
// or a short reply gives an empty string.
QString BootComm::GetBootloaderVersion()
{
    std::array<quint8, 10> Packet{0, 2};
    const int r = Checked(Lib.SendGetPacket(BootPortHandle, Packet, 2, int(Packet.size()), 3));
    if (r < 4) // a reply without both version bytes is no answer
        return QString();
    return QStringLiteral("V%1.%2").arg(Packet[3]).arg(Packet[2]);
}

// A single zero byte is written with command 5 at address 0x7FFF.
int BootComm::WriteRunModeFlag()
{
    const std::array<quint8, 1> Data{0};
    return Checked(Lib.WritePIC(BootPortHandle, Request(5, 1, 0x7FFF, 1, 1), Data));
}

// The result is passed through Checked only for its port handling, and is otherwise dropped. The
// returned text is always empty.
QString BootComm::ResetProcessor()
{
    std::array<quint8, 10> Packet{0, 0};
    Checked(Lib.SendGetPacket(BootPortHandle, Packet, 2, int(Packet.size()), 3));
    return QString();
}

// Gives the byte as 0 to 255, or -1 on an error code or an empty reply.
int BootComm::ReadEepromByte(qint16 Address)
{
    std::array<quint8, 1> Byte{};
    const int r = Checked(Lib.ReadPIC(BootPortHandle, Request(4, 1, Address, 1, 1), Byte));
    return r > 0 ? Byte[0] : -1;
}

QString BootComm::ResultText(int Code)
{
    switch (Code) {
    case Done: return tr("Done");
    case Aborted: return tr("Stopped by the user");
    case VerifyFailed: return tr("The device memory differs from the file");
    case RegionFileError: return tr("A region file cannot be read or written");
    case RegionLineBroken: return tr("A region file holds a line that is not sixteen hexadecimal bytes");
    case RegionLineOutside: return tr("A region file holds a line outside the memory being written");
    case BadSettings: return tr("The memory range does not suit the operation");
    // Any code not listed above is taken to be one of the library's own.
    default: return BootLib::ErrorText(Code);
    }
}
