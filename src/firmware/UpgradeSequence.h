#pragma once

#include "MessageBoxService.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class FirmwareTools;
class UpgradeHost;

// The one-command upgrade: put the unit into its boot loader over the main
// window's Modbus connection (unless it is there already), hand the port over
// to the boot loader, and program the shipped image. Runs inside the click
// that starts it; every wait pumps events and ends by its condition, by the
// one-shot TimerTimeout, or by Cancel. It shows no box: Start() hands back the
// confirmation to ask, Run() takes its answer and hands back the message of
// its outcome, the window shows them, and Finish() ends the run after the
// message, so the connection is still as the failure left it while it is read.
class UpgradeSequence : public QObject
{
    Q_OBJECT
public:
    static constexpr int EepromProbeAddress = 0x3FE;

    enum class Outcome {
        NeedsAnswer,     // Start(): ask the message's question, then Run() with the answer
        Declined,        // the user answered No; nothing touched
        ImageMissing,    // the shipped image is not there; nothing touched
        BootModeFailed,  // one of MSG#1 .. MSG#4
        ProgramFailed,   // import, erase, write or run mode failed (its text in panel 1)
        Cancelled,       // the window is closing
        Upgraded,
    };

    UpgradeSequence(UpgradeHost& Host, FirmwareTools& Tools, QObject* Parent = nullptr);

    // Each stage of the boot-mode entry must end within this many milliseconds.
    int StageTimeout = 10000;
    // The one-shot time-out; it has expired exactly when it is not active.
    QTimer TimerTimeout;

    struct Result
    {
        Outcome Kind;
        // The question, or the message that ends the run; empty when there is none.
        RuleMessage Message;
    };

    // Looks for the shipped image, then asks for the confirmation.
    Result Start();
    // With the answer to Start()'s question: the upgrade itself. A run that
    // started is still running on return; Finish() ends it.
    Result Run(int Answer);
    // After the outcome's message has been shown: the failure's panel text,
    // then the Modbus connection is closed.
    void Finish(const Result& Ended);
    bool IsRunning() const { return Running; }
    // Ends a running sequence at its next test, without messages; the
    // Modbus connection is still closed on the way out.
    void Cancel();

private:
    Result Program();
    // 0 once the unit is in its boot loader, else the number of the failed step.
    int EnterBootMode();
    void ArmTimer();
    // False when the timer expired (or the sequence was cancelled) first.
    bool WaitFor(const std::function<bool()>& Condition);
    Result BootModeError(int MessageNumber);

    UpgradeHost& Host;
    FirmwareTools& Tools;
    bool Running = false;
    bool Cancelled = false;
};
