/*
 * Runs the upgrade window's operations through a BootComm object and mirrors their outcomes in
 * five panel texts, announced with PanelChanged, with the device-button state announced by
 * DeviceButtonsChanged. LoadSettings fills the port name, address ranges and file names that the
 * other calls later read from Comm. ConnectBootloader opens the port and asks for the boot loader
 * version. During a device operation, a port handle that is no longer positive makes EndIfLineLost
 * end the connection as DisconnectBootloader would. Abort sets both AbortAsked and Comm's
 * keep-running flag, so Comm's current loop and ReadDevice's region loop both stop.
 */
#include "FirmwareTools.h"

#include "FileFunctions.h"
#include "HexFileAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
// Fixed status texts shared by several operations, so the same outcome always shows the same text.
const QString NotConnected = QStringLiteral("Not connected...");
const QString Finished = QStringLiteral("Finished operation...");
const QString Aborted = QStringLiteral("Operation aborted...");
const QString WriteFailed = QStringLiteral("Failed to write device...");
const QString ReadFailed = QStringLiteral("Failed to read device...");
// Command bytes of the requests. Command 1 reads program, configuration and ID memory, command 4
// reads EEPROM, and command 2 writes program memory.
constexpr quint8 ReadCommand = 1;
constexpr quint8 WriteProgramCommand = 2;
constexpr quint8 ReadEepromCommand = 4;
}

FirmwareTools::FirmwareTools(BootLoaderLibrary& Library, QObject* Parent) : QObject(Parent), Comm(Library)
{
    // Status texts from the communication layer go straight to panel 1.
    connect(&Comm, &BootComm::StatusText, this, [this](const QString& Text) { SetPanelText(PanelStatus, Text); });
    // A line that goes away while idle ends the connection as Disconnect does;
    // a running operation is not aborted by it but fails on its own, and
    // ends the connection when it has.
    connect(&Comm, &BootComm::LineLost, this, &FirmwareTools::ShowNotConnected);
}

void FirmwareTools::LoadSettings(int CommPort, qint32 BaudRate)
{
    // Bare file names; WorkFilePath turns them into full paths when they are used.
    Comm.ProgMemFile = QStringLiteral("PROGMEM.MCP");
    Comm.EeDataFile = QStringLiteral("EEDATA.MCP");
    Comm.UserIdFile = QStringLiteral("USERID.MCP");
    Comm.ConfigFile = QStringLiteral("CONFIG.MCP");
    Comm.ErrorFile = QStringLiteral("ERROR.MCP");
    // Region files open in our own viewer window, not in another program.
    Comm.ViewerProgram.clear();
    Comm.BootReadTimeout = 1000;
    Comm.BootMaxRetries = 3;
    // Program memory spans 0xBFFF - 0x800 + 1 = 47104 bytes, EEPROM 0x3FF + 1 = 1024 bytes, and
    // configuration and user ID 16 bytes each.
    Comm.ProgMemStart = 0x800;
    Comm.ProgMemEnd = 0xBFFF;
    Comm.EeDataStart = 0;
    Comm.EeDataEnd = 0x3FF;
    Comm.ConfigStart = 0x300000;
    Comm.ConfigEnd = 0x30000F;
    Comm.UserIdStart = 0x200000;
    Comm.UserIdEnd = 0x20000F;
    // For example, CommPort 3 gives "COM3".
    Comm.BootPortName = QStringLiteral("COM%1").arg(CommPort);
    Comm.BootBaudRate = BaudRate;
    // A HexLayout of 1 selects the four-region HEX conversion; any other value selects the
    // two-region one.
    Comm.HexLayout = 1;
    Comm.MaxReadPacket = 128;
    Comm.EraseBlockSize = 64;
    Comm.WriteBlockSize = 8;
    Comm.BytesPerAddress = 1;
    Comm.DeviceName = QStringLiteral("PIC18F2525");
    SetPanelText(PanelPort, Comm.BootPortName);
    SetPanelText(PanelBaud, QString::number(Comm.BootBaudRate));
}

QString FirmwareTools::PanelText(int Index) const
{
    // Index counts from 1, as the window numbers its panels, so slot 0 of the six-slot array is
    // never used.
    Q_ASSERT(Index >= PanelStatus && Index <= PanelBaud);
    return Panels[size_t(Index)];
}

void FirmwareTools::SetPanelText(int Index, const QString& Text)
{
    Q_ASSERT(Index >= PanelStatus && Index <= PanelBaud);
    Panels[size_t(Index)] = Text;
    // The signal is emitted on every call, even for an unchanged text.
    Q_EMIT PanelChanged(Index, Text);
}

void FirmwareTools::SetDeviceConnected(bool Connected)
{
    DeviceConnected = Connected;
    Q_EMIT DeviceButtonsChanged(Connected);
}

bool FirmwareTools::ConnectBootloader()
{
    // A negative result means no port was opened; the panels for processor and buttons are left as
    // they were.
    if (Comm.OpenPort() < 0) {
        SetPanelText(PanelStatus, QStringLiteral("Failed to open port..."));
        return false;
    }
    SetPanelText(PanelStatus, QStringLiteral("Searching for device..."));
    // The version reply also serves as the test that a boot loader is listening.
    SetPanelText(PanelVersion, Comm.GetBootloaderVersion());
    // A unit running its application does not answer the version request.
    if (PanelText(PanelVersion).isEmpty()) {
        // Disconnecting closes the port just opened and resets the panels, so a failed search
        // leaves nothing open.
        DisconnectBootloader();
        return false;
    }
    SetPanelText(PanelProcessor, Comm.DeviceName);
    SetPanelText(PanelStatus, QStringLiteral("Device found..."));
    SetDeviceConnected(true);
    return true;
}

void FirmwareTools::Abort()
{
    AbortAsked = true;
    Comm.KeepRunning = false;
}

void FirmwareTools::DisconnectBootloader()
{
    // Abort comes first, so an operation still inside Comm stops at its next test. Pending events
    // are then processed before the port is closed.
    Abort();
    QCoreApplication::processEvents();
    Comm.ClosePort();
    ShowNotConnected();
}

void FirmwareTools::ShowNotConnected()
{
    // Resets panels 1 to 3 and disables the device buttons; panels 4 and 5 keep the port and rate
    // from LoadSettings.
    SetPanelText(PanelStatus, NotConnected);
    SetPanelText(PanelVersion, QStringLiteral(" "));
    SetPanelText(PanelProcessor, QStringLiteral(" "));
    SetDeviceConnected(false);
}

bool FirmwareTools::EndIfLineLost()
{
    if (Comm.BootPortHandle > 0)
        return false;
    ShowNotConnected();
    return true;
}

bool FirmwareTools::ImportHexFile(const QString& FileName)
{
    // Only a missing path goes unreported; a FIFO or a device exists, and the
    // conversion refuses it as an invalid file without opening it.
    const QFileInfo Info(FileName);
    if (!Info.exists() || Info.isDir())
        return false;
    Comm.HexImportFile = FileName;
    SetPanelText(PanelStatus, QStringLiteral("Importing HEX file..."));
    // Any result at or above HexValid counts as success; below it, particular codes choose the
    // status text.
    const int r = HexFileAccess::ConvertHexToMcp(Comm.HexLayout, FileName, Comm.RegionFiles());
    if (r >= HexFileAccess::HexValid) {
        SetPanelText(PanelStatus, QStringLiteral("HEX file imported..."));
        return true;
    }
    // HexNotPadded marks a data record that crosses the 16-byte lines the import writes. For
    // example, 16 bytes at address 0x0008 give 8 + 16 = 24 > 16. Every other failure shows as an
    // invalid file.
    if (r == HexFileAccess::HexNotPadded)
        SetPanelText(PanelStatus, QStringLiteral("HEX file not padded properly..."));
    else if (r == HexFileAccess::HexRegionFileError)
        SetPanelText(PanelStatus, QStringLiteral("Failed to write the region files..."));
    else
        SetPanelText(PanelStatus, QStringLiteral("Invalid HEX file..."));
    return false;
}

bool FirmwareTools::ExportHexFile(const QString& FileName)
{
    Comm.HexExportFile = FileName;
    SetPanelText(PanelStatus, QStringLiteral("Exporting HEX file..."));
    // Only exactly HexValid counts as exported here.
    const bool Exported =
        HexFileAccess::ConvertMcpToHex(Comm.HexLayout, FileName, Comm.RegionFiles()) == HexFileAccess::HexValid;
    SetPanelText(PanelStatus, Exported ? QStringLiteral("HEX file exported...")
                                       : QStringLiteral("Failed to export HEX file..."));
    return Exported;
}

bool FirmwareTools::EraseDataFiles()
{
    bool Erased = true;
    for (const QString& Path : DataFilePaths()) {
        QFile File(Path);
        // Erased comes after the open, so every file is still truncated after an earlier failure.
        Erased = File.open(QIODevice::WriteOnly | QIODevice::Truncate) && Erased;
    }
    if (!Erased)
        SetPanelText(PanelStatus, QStringLiteral("Failed to erase the region files..."));
    return Erased;
}

QStringList FirmwareTools::DataFilePaths() const
{
    return {Comm.WorkFilePath(Comm.ProgMemFile), Comm.WorkFilePath(Comm.EeDataFile),
            Comm.WorkFilePath(Comm.ConfigFile), Comm.WorkFilePath(Comm.UserIdFile)};
}

bool FirmwareTools::EraseDevice()
{
    // Only the program range is erased; EEPROM, configuration and ID are left alone.
    const int r = Comm.EraseProgramMemory(Comm.ProgMemStart, Comm.ProgMemEnd);
    SetPanelText(PanelStatus, r == BootComm::Done ? Finished : r == BootComm::Aborted ? Aborted : WriteFailed);
    // The return value is not needed here; the panels change only when the line was lost.
    EndIfLineLost();
    return r == BootComm::Done;
}

bool FirmwareTools::WriteDevice()
{
    const int r = Comm.WriteMemoryFromFile(Comm.WriteBlockSize, Comm.BytesPerAddress, WriteProgramCommand,
                                           Comm.ProgMemFile);
    SetPanelText(PanelStatus, StatusForWrite(r));
    // On a verify failure the error file is offered to the viewer alongside the status text.
    if (r == BootComm::VerifyFailed)
        Q_EMIT ViewFileRequested(ErrorFilePath());
    EndIfLineLost();
    return r == BootComm::Done;
}

QString FirmwareTools::StatusForWrite(int Result) const
{
    switch (Result) {
    case BootComm::Done: return Finished;
    case BootComm::Aborted: return Aborted;
    case BootComm::VerifyFailed: return QStringLiteral("Verify error received...");
    default: return WriteFailed;
    }
}

bool FirmwareTools::ReadDevice()
{
    struct Region
    {
        qint32 Start, End;
        quint8 BytesPerAddress, Command;
        QString File;
    };
    // Only program memory uses the configured BytesPerAddress; the other regions use one byte per
    // address, and EEPROM is read with command 4.
    const Region Regions[] = {
        {Comm.ProgMemStart, Comm.ProgMemEnd, Comm.BytesPerAddress, ReadCommand, Comm.ProgMemFile},
        {Comm.EeDataStart, Comm.EeDataEnd, 1, ReadEepromCommand, Comm.EeDataFile},
        {Comm.ConfigStart, Comm.ConfigEnd, 1, ReadCommand, Comm.ConfigFile},
        {Comm.UserIdStart, Comm.UserIdEnd, 1, ReadCommand, Comm.UserIdFile},
    };
    // Cleared here, so only an Abort during this read counts.
    AbortAsked = false;
    bool AllRead = true;
    for (const Region& R : Regions) {
        const int r = Comm.ReadMemoryToFile(R.Start, R.End, R.BytesPerAddress, R.Command, R.File);
        // An abort that came while a request was on its way lets that request
        // end, whatever it brings, and then stops the read.
        if (r == BootComm::Aborted || AbortAsked) {
            SetPanelText(PanelStatus, Aborted);
            EndIfLineLost();
            return false;
        }
        // A failed region does not stop the loop; the later regions are still read.
        AllRead = AllRead && r == BootComm::Done;
        SetPanelText(PanelStatus, r == BootComm::Done ? Finished : ReadFailed);
        // Without a line the other regions cannot be read.
        if (EndIfLineLost())
            return false;
    }
    // A region that failed must not hide behind a later region's success.
    if (!AllRead)
        SetPanelText(PanelStatus, ReadFailed);
    return AllRead;
}

bool FirmwareTools::SetRunMode()
{
    // Success is a result of exactly 1; any other value counts as failure.
    const bool Set = Comm.WriteRunModeFlag() == 1;
    SetPanelText(PanelStatus, Set ? QStringLiteral("Run mode is set...") : QStringLiteral("Failed to put in Run mode..."));
    EndIfLineLost();
    return Set;
}

bool FirmwareTools::RunApplication()
{
    // When run mode cannot be set, no reset is attempted.
    if (!SetRunMode())
        return false;
    // The reset's result is not checked; the connection ends either way.
    Comm.ResetProcessor();
    DisconnectBootloader();
    return true;
}
