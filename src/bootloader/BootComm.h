#pragma once

#include "BootLoaderLibrary.h"
#include "RegionFile.h"

#include <QObject>
#include <QString>

// The client of the unit's boot loader: the settings and state of the
// firmware tools, and the device operations over a BootLoaderLibrary.
// The long operations yield to the event loop between requests, report their
// progress through StatusText, and stop when KeepRunning is cleared.
class BootComm : public QObject
{
    Q_OBJECT

public:
    // Results of the operations besides the library's own negative codes.
    enum Result : int {
        Done = 1,
        Aborted = -100,
        VerifyFailed = -101,
        RegionFileError = -20,    // a region file or ERROR.MCP cannot be opened or written
        RegionLineBroken = -21,   // a short or non-hex region-file line
        RegionLineOutside = -22,  // a region-file line outside the memory written
        BadSettings = -23,        // a range or block size the operation cannot work with
    };

    explicit BootComm(BootLoaderLibrary& Library, QObject* Parent = nullptr);
    ~BootComm() override;

    BootLoaderLibrary& Library() { return Lib; }

    // Settings; the upgrade window sets them when it loads.
    QString BootPortName;
    qint32 BootBaudRate = 19200;
    qint32 BootReadTimeout = 1000;
    quint8 MaxReadPacket = 128;
    qint16 BootMaxRetries = 3;
    quint8 WriteBlockSize = 8;
    quint8 EraseBlockSize = 64;
    quint8 BytesPerAddress = 1;
    QString DeviceName = QStringLiteral("PIC18F2525");
    quint8 HexLayout = 1;
    QString ProgMemFile = QStringLiteral("PROGMEM.MCP");
    QString EeDataFile = QStringLiteral("EEDATA.MCP");
    QString UserIdFile = QStringLiteral("USERID.MCP");
    QString ConfigFile = QStringLiteral("CONFIG.MCP");
    QString ErrorFile = QStringLiteral("ERROR.MCP");
    QString ViewerProgram;
    qint32 ProgMemStart = 0x800, ProgMemEnd = 0xBFFF;
    qint32 EeDataStart = 0, EeDataEnd = 0x3FF;
    qint32 ConfigStart = 0x300000, ConfigEnd = 0x30000F;
    qint32 UserIdStart = 0x200000, UserIdEnd = 0x20000F;
    QString HexImportFile, HexExportFile;
    // Where the region files and ErrorFile live; created on demand.
    QString WorkFolder;

    // State.
    qint32 BootPortHandle = 0;
    bool KeepRunning = false;

    // Opens the port with the settings unless one is open; the handle or a
    // negative code. ClosePort closes an open one and leaves the handle -1.
    qint32 OpenPort();
    void ClosePort();

    int ReadMemoryToFile(qint32 StartAddress, qint32 EndAddress, quint8 BytesPerAddr, quint8 Command,
                         const QString& FileName);
    int WriteMemoryFromFile(quint8 BytesPerBlock, quint8 BytesPerAddr, quint8 Command, const QString& FileName);
    int EraseProgramMemory(qint32 StartAddress, qint32 EndAddress);
    QString GetBootloaderVersion();
    int WriteRunModeFlag();
    QString ResetProcessor();
    int ReadEepromByte(qint16 Address);

    static QString HexPad(qint64 Value, int Width) { return RegionFile::HexPad(Value, Width); }
    // The region files by the settings above, in the work folder.
    RegionFileSet RegionFiles() const;
    QString WorkFilePath(const QString& Name) const;
    // A text for any result of the operations (library codes included).
    static QString ResultText(int Code);

Q_SIGNALS:
    void StatusText(const QString& Text);
    // The open port's line went away while no request waited; the port is closed.
    void LineLost();

private:
    void Yield();
    // A port that went away or failed is closed, so the next OpenPort opens
    // it afresh instead of reusing a dead handle.
    int Checked(int Result);
    BootRequest Request(quint8 Command, quint8 DataLength, qint32 Address, quint8 BytesPerBlock, quint8 BytesPerAddr) const;

    BootLoaderLibrary& Lib;
};
