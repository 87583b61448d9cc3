#pragma once

#include "BootComm.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// The upgrade window's work without its widgets: the boot loader connection,
// the device and region-file operations behind its buttons, and the texts of
// its five status panels. Each operation writes its outcome to panel 1.
class FirmwareTools : public QObject
{
    Q_OBJECT
public:
    // Status panels, numbered as the window shows them.
    enum Panel { PanelStatus = 1, PanelVersion = 2, PanelProcessor = 3, PanelPort = 4, PanelBaud = 5 };

    explicit FirmwareTools(BootLoaderLibrary& Library, QObject* Parent = nullptr);

    BootComm& Boot() { return Comm; }

    // The settings taken on each opening of the window.
    void LoadSettings(int CommPort, qint32 BaudRate);

    QString PanelText(int Index) const;
    void SetPanelText(int Index, const QString& Text);
    // Read, Erase, Write and Run App: usable while the boot loader answers.
    bool DeviceButtonsEnabled() const { return DeviceConnected; }

    bool ConnectBootloader();
    void DisconnectBootloader();
    // The file must exist; false without any text when it does not.
    bool ImportHexFile(const QString& FileName);
    bool ExportHexFile(const QString& FileName);
    bool EraseDataFiles();
    bool EraseDevice();
    bool WriteDevice();
    bool ReadDevice();
    bool SetRunMode();
    // Run mode, then restart the unit and let go of it; false leaves the
    // connection open.
    bool RunApplication();
    // Stops the running operation at its next test; a device read also skips
    // the regions it has not started.
    void Abort();

    // Full paths of the region files in viewing order: program, EEPROM,
    // configuration, user ID.
    QStringList DataFilePaths() const;
    QString ErrorFilePath() const { return Comm.WorkFilePath(Comm.ErrorFile); }

Q_SIGNALS:
    void PanelChanged(int Index, const QString& Text);
    void DeviceButtonsChanged(bool Enabled);
    // A file to show in the viewer (the lines that failed verification).
    void ViewFileRequested(const QString& Path);

private:
    void SetDeviceConnected(bool Connected);
    void ShowNotConnected();
    // After a device operation: true when the port closed on the way because
    // its line went away, and the connection has then ended as Disconnect
    // ends it. A request that only failed leaves it open for a retry.
    bool EndIfLineLost();
    QString StatusForWrite(int Result) const;

    BootComm Comm;
    std::array<QString, 6> Panels;
    bool DeviceConnected = false;
    // Kept apart from the keep-running flag, which each region read sets again.
    bool AbortAsked = false;
};
