#pragma once

#include <QObject>
#include <QString>

#include "ConnectionWindow.h"

class ClassHalvo;
class ControlConnectionContext;
class Mbaxp1;
struct ConnectionState;

// Going online and offline, reconnecting with the unit's own new settings, and
// the handling of every request outcome of the Modbus control: the one place
// where values read from the unit enter the model. Owns no widgets; the connection
// session owns it and hands it the model, the control, the connection state, the
// model's writes (for the connect-time whole set) and the window it reports to.
class ConnectionController : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProbeInterval = 500;
    static constexpr int OffsetZeroMarker = 0x5555;
    static constexpr int CounterMax = 32767;  // the counters are 16-bit signed

    using Phase = ConnectionWindow::Phase;

    ConnectionController(ClassHalvo& Halvo, Mbaxp1& Control, ConnectionState& State, ControlConnectionContext& Writes,
                         ConnectionWindow& Window, QObject* Parent = nullptr);

    // ReadFlag false asks Read/Write/Cancel first; true connects and reads.
    void GoOnline(bool ReadFlag = false);
    // Also when already offline: then it only sets the offline state again.
    void GoOffline();
    bool IsOnline() const { return CurrentPhase != Phase::Offline; }
    Phase ConnectionPhase() const { return CurrentPhase; }

    static QString StatusText(const QString& Outcome);

public Q_SLOTS:
    void Mbaxp1_RequestDone(int Handle);
    void Mbaxp1_RequestError(int Handle, int ErrorCode);

Q_SIGNALS:
    // Outcome of a device-search probe: 0 answered, else the error code.
    void FoundDevice(int Error);

private:
    // Every change of phase goes through here, so the window always knows it.
    void SetPhase(Phase Now);
    void ApplyDeviceCommSettings();
    void SingleWriteDone();
    void PollDone();
    void ConnectProbeDone();
    void WriteAllDone();
    void WriteAllFailed();
    void DefinePoll();
    int PollQuantity() const;
    void AdoptAddressingMode();
    void ReportOpenFailure(int Code);
    // A cycle run cut off by our own close reports after we went offline.
    bool IsStale(int Handle) const;
    static void CountError(int& Counter);

    ClassHalvo& Halvo;
    Mbaxp1& Control;
    ConnectionState& State;
    ControlConnectionContext& Writes;
    ConnectionWindow& Window;
    Phase CurrentPhase = Phase::Offline;
    // From going online until the first good read, which the window hears of.
    bool FirstReadPending = false;
};
