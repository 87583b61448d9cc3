/*
 * Answers the firmware window from the connection session, model and callbacks it was given. Going
 * online or offline runs the main window's own handlers.
 */
#include "MainUpgradeHost.h"

#include "ConnectionSession.h"
#include "ProgramFolder.h"

void MainUpgradeHost::GoOnline()
{
    Online();
}

void MainUpgradeHost::GoOffline()
{
    Offline();
}

bool MainUpgradeHost::IsWriteInFlight() const
{
    return Connection.IsWriteInFlight();
}

bool MainUpgradeHost::IsCycleRunning() const
{
    return Connection.IsCycleRunning();
}

bool MainUpgradeHost::IsOpen() const
{
    return Connection.Control().IsOpen();
}

ClassHalvo& MainUpgradeHost::Halvo()
{
    return Model;
}

int MainUpgradeHost::CommPort() const
{
    return Connection.State().CommPort;
}

int MainUpgradeHost::BaudRate() const
{
    return Connection.State().BaudRate;
}

// The path is built on each call from the program folder: a fixed file in its Firmware subfolder.
QString MainUpgradeHost::FirmwareImagePath() const
{
    return ProgramFolder::Path() + QStringLiteral("/Firmware/K40718.hex");
}
