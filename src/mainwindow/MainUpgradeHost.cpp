#include "MainUpgradeHost.h"

#include "FormMain.h"
#include "ConnectionSession.h"
#include "ProgramFolder.h"

void MainUpgradeHost::GoOnline()
{
    // The upgrade connects without the read-or-write question.
    Main.GoOnline(true);
}

void MainUpgradeHost::GoOffline()
{
    Main.GoOffline();
}

bool MainUpgradeHost::IsBusy(int Handle) const
{
    return Main.Session().Control().IsBusy(Handle);
}

bool MainUpgradeHost::IsOpen() const
{
    return Main.Session().Control().IsOpen();
}

ClassHalvo& MainUpgradeHost::Halvo()
{
    return *Main.Halvo;
}

int MainUpgradeHost::CommPort() const
{
    return Main.Session().State().CommPort;
}

int MainUpgradeHost::BaudRate() const
{
    return Main.Session().State().BaudRate;
}

QString MainUpgradeHost::FirmwareImagePath() const
{
    return ProgramFolder::Path() + QStringLiteral("/Firmware/K40718.hex");
}
