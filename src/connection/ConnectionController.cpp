/*
 * Drives the link to the unit through the Mbaxp1 control. It opens the port, probes the
 * identification register to learn the addressing mode, and then either polls all parameters in a
 * cycle or first sends the whole parameter set. Results come back by handle in Mbaxp1_RequestDone
 * and Mbaxp1_RequestError, which hand them to per-request handlers. CurrentPhase and the
 * ConnectionState fields (WriteOnConnect, AddressingMode, the comm settings and the error
 * counters) carry the sequence from one handler to the next. Writing a comm parameter closes the
 * port and reopens it with the unit's new settings.
 */
#include "ConnectionController.h"

#include "ClassHalvo.h"
#include "CommSettings.h"
#include "ConnectionState.h"
#include "ConnectionWindow.h"
#include "ControlConnectionContext.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "MessageBoxService.h"
#include "ModbusRtuCodec.h"
#include "RequestHandles.h"
#include "UnitParams.h"

using namespace RequestHandles;
using namespace UnitParams;

namespace {


void ShowWarning(ConnectionWindow& Window, const QString& Prompt)
{
    Window.ShowMessage({Prompt, MsgBox::OkOnly | MsgBox::Exclamation, QString()});
}

// Both ends are inclusive.
bool InRange(qint32 Value, int Low, int High)
{
    return Value >= Low && Value <= High;
}

} // namespace

ConnectionController::ConnectionController(ClassHalvo& Halvo, Mbaxp1& Control, ConnectionState& State,
                                           ControlConnectionContext& Writes, ConnectionWindow& Window, QObject* Parent)
    : QObject(Parent), Halvo(Halvo), Control(Control), State(State), Writes(Writes), Window(Window)
{
    connect(&Control, &Mbaxp1::RequestDone, this, &ConnectionController::Mbaxp1_RequestDone);
    connect(&Control, &Mbaxp1::RequestError, this, &ConnectionController::Mbaxp1_RequestError);
}

QString ConnectionController::StatusText(const QString& Outcome)
{
    return QStringLiteral("Communication Status: ") + Outcome;
}

void ConnectionController::GoOnline(bool ReadFlag)
{
    if (ReadFlag) {
        // Only the firmware upgrade connects without asking; it wants the read.
        State.WriteOnConnect = false;
    } else {
        // Any answer other than Read or Write cancels, and the port is never opened.
        const int choice = Window.AskReadWrite();
        if (choice == ConnectionWindow::ChoiceRead)
            State.WriteOnConnect = false;
        else if (choice == ConnectionWindow::ChoiceWrite)
            State.WriteOnConnect = true;
        else
            return;
    }

    if (!Control.OpenConnection()) {
        ReportOpenFailure(Control.LastError());
        return;
    }
    // The probe reads one register, ParamUnitIdentification, every ProbeInterval until
    // ConnectProbeDone stops the cycle.
    Control.DefineRead(ConnectProbeHandle, State.ModbusAddress, ParamUnitIdentification, 1, ProbeInterval);
    Control.StartCycle(ConnectProbeHandle);
    SetPhase(Phase::Identifying);
    // This makes the first completed poll call FirstReadDone on the window.
    FirstReadPending = true;
}

void ConnectionController::GoOffline()
{
    Control.StopCycle(PollHandle);
    Control.CloseConnection();
    SetPhase(Phase::Offline);
    Window.SetStatusText(StatusText(QStringLiteral("Offline")));
}

void ConnectionController::SetPhase(Phase Now)
{
    CurrentPhase = Now;
    Window.ShowConnectionPhase(Now);
}

void ConnectionController::ReportOpenFailure(int Code)
{
    ShowWarning(Window, QStringLiteral("Error %1. ").arg(Code) + CommSettings::MbaxpErrorDesc(Code));
}

// The port is stopped and closed before the unit's new values are read, then reopened with
// whatever settings passed the range checks.
void ConnectionController::ApplyDeviceCommSettings()
{
    Control.StopCycle(PollHandle);
    Control.CloseConnection();

    // A value the unit reports outside its range would index past the tables or
    // talk to no unit at all; the setting in force is kept instead.
    const qint32 baud = Halvo.ParamValue(ParamBaudRate);
    const qint32 parity = Halvo.ParamValue(ParamParityStopBits);
    const qint32 address = Halvo.ParamValue(ParamModbusAddress);
    if (InRange(baud, 0, CommSettings::LastBaudIndex))
        State.BaudRate = baud;
    if (InRange(parity, 0, CommSettings::LastParityStopIndex))
        State.ParityStop = parity;
    // 1 to 247 is the Modbus unicast address range.
    if (InRange(address, 1, 247))
        State.ModbusAddress = address;

    // The poll is defined again before reopening, so it uses the new address and the cycle time
    // for the new baud index.
    DefinePoll();
    CommSettings::SetMbaxp1CommProperties(Control, State.CommPort, State.BaudRate, State.ParityStop, 0);
    if (!Control.OpenConnection()) {
        // Showing online with the port closed would hide the loss of the unit.
        const int code = Control.LastError();
        GoOffline();
        ReportOpenFailure(code);
        return;
    }
    Control.StartCycle(PollHandle);
    SetPhase(Phase::Polling);
}

void ConnectionController::DefinePoll()
{
    Control.DefineRead(PollHandle, State.ModbusAddress, 0, PollQuantity(),
                       CommSettings::CycleTimeFor(State.BaudRate));
}

// Reads registers from 0 upward: with 100 parameters it reads 99.
int ConnectionController::PollQuantity() const
{
    return Halvo.ParamCount() - 1;
}

void ConnectionController::AdoptAddressingMode()
{
    const qint32 mode = Halvo.ParamValue(ParamAddressingMode);
    if (InRange(mode, 0, 1))
        State.AddressingMode = mode;
}

bool ConnectionController::IsStale(int Handle) const
{
    return !IsOnline() && (Handle == PollHandle || Handle == ConnectProbeHandle);
}

// Saturates at CounterMax instead of growing further.
void ConnectionController::CountError(int& Counter)
{
    if (Counter < CounterMax)
        ++Counter;
}

void ConnectionController::Mbaxp1_RequestDone(int Handle)
{
    if (IsStale(Handle))
        return;
    // Once offline the status bar keeps "Offline"; only the search talks then.
    if (IsOnline() || Handle == SearchHandle)
        Window.SetStatusText(StatusText(QStringLiteral(" Online")));

    switch (Handle) {
    case SingleWriteHandle: SingleWriteDone(); break;
    case PollHandle: PollDone(); break;
    case SearchHandle: Q_EMIT FoundDevice(0); break;
    case ConnectProbeHandle: ConnectProbeDone(); break;
    case WriteAllHandle: WriteAllDone(); break;
    default: break;
    }
    Window.UpdateStatusDisplay();
}

void ConnectionController::SingleWriteDone()
{
    // Tag holds the index of the parameter that was written, and its pending mark is cleared
    // before the follow-up.
    const int p = Control.Tag().toInt();
    Halvo.SetParamWritePending(p, false);
    if (p == ParamSaveChanges) {
        ShowWarning(Window, QStringLiteral("Parameters saved successfully!"));
    } else if (p == ParamModbusAddress || p == ParamBaudRate || p == ParamParityStopBits) {
        // A comm setting written while offline is only stored on the unit; the port is left alone.
        if (IsOnline())
            ApplyDeviceCommSettings();
    } else if (p == ParamAddressingMode) {
        AdoptAddressingMode();
    } else if (p == ParamCommand && Halvo.ParamValue(ParamCommand) == CommandBootloader) {
        // Once the unit has taken the boot loader command, the connection is closed.
        GoOffline();
    }
}

void ConnectionController::PollDone()
{
    // No values are taken from the poll while the whole set is being written.
    if (!Halvo.WriteAllPending()) {
        const int quantity = PollQuantity();
        for (int i = 1; i < Halvo.ParamCount(); ++i) {
            // With 100 parameters (99 read): in mode 1, parameter i comes from register i-1, so
            // parameters 1–99 use registers 0–98; in mode 0, parameter i comes from register i, so
            // parameter 99 maps to 99 and is skipped. Parameter 0 is never updated here.
            const int index = i - State.AddressingMode;
            // In layout 0 the last parameter lies one past the read.
            if (index < 0 || index >= quantity || Halvo.ParamWritePending(i))
                continue;
            const qint16 r = Control.RequestRegister(PollHandle, index);
            Halvo.ParamUpdate(i, Halvo.ParamSigned(i) ? qint32(r) : Global::UnsignedWord(r));
        }
    }
    if (FirstReadPending) {
        FirstReadPending = false;
        Window.FirstReadDone();
    }
}

void ConnectionController::ConnectProbeDone()
{
    // A second probe run may have been answered before the cycle stopped.
    if (CurrentPhase != Phase::Identifying)
        return;
    Control.StopCycle(ConnectProbeHandle);
    const quint16 marker = quint16(Control.RequestRegister(ConnectProbeHandle, 0));
    // Only the exact marker selects mode 0; any other value selects mode 1.
    State.AddressingMode = marker == OffsetZeroMarker ? 0 : 1;
    DefinePoll();
    if (!State.WriteOnConnect) {
        Control.StartCycle(PollHandle);
        SetPhase(Phase::Polling);
        return;
    }
    // Polling is not started here; WriteAllDone starts it through ApplyDeviceCommSettings after
    // the set has gone through.
    Halvo.SetWriteAllPending(true);
    Writes.SendWholeSet(Halvo.ParamValues());
    SetPhase(Phase::WritingAll);
}

void ConnectionController::WriteAllDone()
{
    Halvo.SetWriteAllPending(false);
    ShowWarning(Window, QStringLiteral("Parameters downloaded successfully!"));
    // The reconnect below starts the continuous read, also after a Write connection.
    State.WriteOnConnect = false;
    if (!IsOnline())
        return;
    ApplyDeviceCommSettings();
    // ApplyDeviceCommSettings goes offline when the reopen fails, so online is checked again.
    if (IsOnline())
        AdoptAddressingMode();
}

void ConnectionController::Mbaxp1_RequestError(int Handle, int ErrorCode)
{
    if (IsStale(Handle))
        return;
    if (IsOnline() || Handle == SearchHandle)
        Window.SetStatusText(StatusText(CommSettings::MbaxpErrorDesc(ErrorCode)));

    switch (Handle) {
    case SingleWriteHandle:
        Halvo.SetParamWritePending(Control.Tag().toInt(), false);
        ShowWarning(Window, QStringLiteral("Error writing parameter"));
        break;
    case PollHandle:
        // Only timeouts and CRC errors are counted; other poll errors only change the status text.
        if (ErrorCode == ModbusRtuCodec::Error::Timeout)
            CountError(State.TimeoutCount);
        else if (ErrorCode == ModbusRtuCodec::Error::CrcError)
            CountError(State.CrcErrorCount);
        break;
    case SearchHandle: Q_EMIT FoundDevice(ErrorCode); break;
    case WriteAllHandle: WriteAllFailed(); break;
    default: break;
    }
}

void ConnectionController::WriteAllFailed()
{
    Halvo.SetWriteAllPending(false);
    ShowWarning(Window, QStringLiteral("Error downloading Parameters"));
    // A failed write on connect falls back to polling so that the link stays in use; a write-all
    // started some other way changes no phase.
    if (State.WriteOnConnect) {
        State.WriteOnConnect = false;
        if (IsOnline()) {
            Control.StartCycle(PollHandle);
            SetPhase(Phase::Polling);
        }
    }
}
