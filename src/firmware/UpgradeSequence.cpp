#include "UpgradeSequence.h"

#include "ClassHalvo.h"
#include "FileFunctions.h"
#include "FirmwareTools.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "UnitParams.h"
#include "UpgradeHost.h"

#include <QCoreApplication>

UpgradeSequence::UpgradeSequence(UpgradeHost& Host, FirmwareTools& Tools, QObject* Parent)
    : QObject(Parent), Host(Host), Tools(Tools)
{
    TimerTimeout.setSingleShot(true);
}

void UpgradeSequence::Cancel()
{
    Cancelled = true;
    Tools.Abort();
}

UpgradeSequence::Outcome UpgradeSequence::Run()
{
    Q_ASSERT(!Running);
    // Found before anything reaches the unit, so a missing file cannot leave
    // it waiting in its boot loader.
    const QString Image = Host.FirmwareImagePath();
    if (!FileFunctions::FileExists(Image)) {
        Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Firmware image not found: %1").arg(Image));
        return Outcome::ImageMissing;
    }
    if (Global::ShowMessageBox(QStringLiteral("This utility will upgrade the HVR410-010 firmware.\r\n\r\nContinue?"),
                               MsgBox::YesNo | MsgBox::Question)
        != MsgBox::Yes)
        return Outcome::Declined;

    Running = true;
    Cancelled = false;
    Q_EMIT Started();
    // A unit already in its boot loader answers at once.
    const bool InBootLoader = Tools.ConnectBootloader() || (!Cancelled && EnterBootMode());
    const Outcome Result = Cancelled ? Outcome::Cancelled : InBootLoader ? Program() : Outcome::BootModeFailed;
    Host.GoOffline();
    Running = false;
    Q_EMIT Finished();
    return Result;
}

bool UpgradeSequence::EnterBootMode()
{
    Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Placing in boot mode..."));
    Host.GoOnline();
    // The continuous read runs once the unit has answered the identification.
    if (!WaitFor([this] { return Host.IsBusy(UnitParams::PollHandle); })) {
        BootModeError(1);
        return false;
    }
    // The model sends only a changed value: the 0 makes sure the 99 is one.
    Host.Halvo().SetParamValue(UnitParams::ParamCommand, 0);
    Host.Halvo().SetParamValue(UnitParams::ParamCommand, UnitParams::CommandBootloader);
    if (!WaitFor([this] { return !Host.IsBusy(UnitParams::SingleWriteHandle); })) {
        BootModeError(2);
        return false;
    }
    // The main window goes offline on the acknowledged write.
    if (!WaitFor([this] { return !Host.IsOpen(); })) {
        BootModeError(3);
        return false;
    }
    if (Cancelled || !Tools.ConnectBootloader()) {
        BootModeError(4);
        return false;
    }
    return true;
}

UpgradeSequence::Outcome UpgradeSequence::Program()
{
    Tools.Boot().ReadEepromByte(EepromProbeAddress);
    const bool Done = Tools.ImportHexFile(Host.FirmwareImagePath()) && !Cancelled && Tools.EraseDevice()
        && !Cancelled && Tools.WriteDevice() && !Cancelled && Tools.SetRunMode();
    if (!Done)
        return Cancelled ? Outcome::Cancelled : Outcome::ProgramFailed;
    Tools.Boot().ResetProcessor();
    Global::ShowMessageBox(QStringLiteral("Firmware has been sucessfully upgraded!"),
                           MsgBox::OkOnly | MsgBox::Exclamation);
    return Outcome::Upgraded;
}

void UpgradeSequence::ArmTimer()
{
    TimerTimeout.stop();
    TimerTimeout.setInterval(StageTimeout);
    TimerTimeout.start();
}

bool UpgradeSequence::WaitFor(const std::function<bool()>& Condition)
{
    ArmTimer();
    while (!Cancelled && TimerTimeout.isActive() && !Condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Only the timer decides: a condition met in the pass that expired it is late.
    return !Cancelled && TimerTimeout.isActive();
}

void UpgradeSequence::BootModeError(int MessageNumber)
{
    if (Cancelled)
        return;
    Global::ShowMessageBox(QStringLiteral("Error Connecting to HVR410-010. (MSG#%1)").arg(MessageNumber),
                           MsgBox::OkOnly | MsgBox::Exclamation);
    Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Failed to put in Boot mode"));
}
