#include "UpgradeSequence.h"

#include "ClassHalvo.h"
#include "FileFunctions.h"
#include "FirmwareTools.h"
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

UpgradeSequence::Result UpgradeSequence::Start()
{
    Q_ASSERT(!Running);
    // Found before anything reaches the unit, so a missing file cannot leave
    // it waiting in its boot loader.
    const QString Image = Host.FirmwareImagePath();
    if (!FileFunctions::FileExists(Image)) {
        Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Firmware image not found: %1").arg(Image));
        return {Outcome::ImageMissing, {}};
    }
    return {Outcome::NeedsAnswer,
            {QStringLiteral("This utility will upgrade the HVR410-010 firmware.\r\n\r\nContinue?"),
             MsgBox::YesNo | MsgBox::Question, QString()}};
}

UpgradeSequence::Result UpgradeSequence::Run(int Answer)
{
    Q_ASSERT(!Running);
    if (Answer != MsgBox::Yes)
        return {Outcome::Declined, {}};

    Running = true;
    Cancelled = false;
    // A unit already in its boot loader answers at once.
    const int Failed = Tools.ConnectBootloader() || Cancelled ? 0 : EnterBootMode();
    return Cancelled ? Result{Outcome::Cancelled, {}} : Failed ? BootModeError(Failed) : Program();
}

void UpgradeSequence::Finish(const Result& Ended)
{
    if (!Running)
        return;
    if (Ended.Kind == Outcome::BootModeFailed)
        Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Failed to put in Boot mode"));
    Host.GoOffline();
    Running = false;
}

int UpgradeSequence::EnterBootMode()
{
    Tools.SetPanelText(FirmwareTools::PanelStatus, QStringLiteral("Placing in boot mode..."));
    Host.GoOnline();
    // The continuous read runs once the unit has answered the identification.
    if (!WaitFor([this] { return Host.IsCycleRunning(); }))
        return 1;
    // The model sends only a changed value: the 0 makes sure the 99 is one.
    Host.Halvo().SetParamValue(UnitParams::ParamCommand, 0);
    Host.Halvo().SetParamValue(UnitParams::ParamCommand, UnitParams::CommandBootloader);
    if (!WaitFor([this] { return !Host.IsWriteInFlight(); }))
        return 2;
    // The main window goes offline on the acknowledged write.
    if (!WaitFor([this] { return !Host.IsOpen(); }))
        return 3;
    if (Cancelled || !Tools.ConnectBootloader())
        return 4;
    return 0;
}

UpgradeSequence::Result UpgradeSequence::Program()
{
    Tools.Boot().ReadEepromByte(EepromProbeAddress);
    const bool Done = Tools.ImportHexFile(Host.FirmwareImagePath()) && !Cancelled && Tools.EraseDevice()
        && !Cancelled && Tools.WriteDevice() && !Cancelled && Tools.SetRunMode();
    if (!Done)
        return {Cancelled ? Outcome::Cancelled : Outcome::ProgramFailed, {}};
    Tools.Boot().ResetProcessor();
    return {Outcome::Upgraded,
            {QStringLiteral("Firmware has been sucessfully upgraded!"), MsgBox::OkOnly | MsgBox::Exclamation, QString()}};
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

UpgradeSequence::Result UpgradeSequence::BootModeError(int MessageNumber)
{
    return {Outcome::BootModeFailed,
            {QStringLiteral("Error Connecting to HVR410-010. (MSG#%1)").arg(MessageNumber),
             MsgBox::OkOnly | MsgBox::Exclamation, QString()}};
}
