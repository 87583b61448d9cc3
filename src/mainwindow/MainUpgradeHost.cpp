#include "MainUpgradeHost.h"

#include "FormMain.h"
#include "Mbaxp1.h"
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
    return Main.Mbaxp1->IsBusy(Handle);
}

bool MainUpgradeHost::IsOpen() const
{
    return Main.Mbaxp1->IsOpen();
}

ClassHalvo& MainUpgradeHost::Halvo()
{
    return *Main.Halvo;
}

int MainUpgradeHost::CommPort() const
{
    return Main.ConnState.CommPort;
}

int MainUpgradeHost::BaudRate() const
{
    return Main.ConnState.BaudRate;
}

QString MainUpgradeHost::FirmwareImagePath() const
{
    return ProgramFolder::Path() + QStringLiteral("/Firmware/K40718.hex");
}
