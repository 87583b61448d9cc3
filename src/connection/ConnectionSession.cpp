/*
 * Wires the controller to the parts declared before it and answers busy queries from the control's
 * fixed request handles. Every settings change ends in SetCommProperties, which writes the values
 * into the control first and only then emits CommPropertiesSet with the same four values.
 */
#include "ConnectionSession.h"

#include "CommSettings.h"
#include "RequestHandles.h"

ConnectionSession::ConnectionSession(ConnectionWindow& Window, QObject* Parent)
    : QObject(Parent), ControllerPart(ModelPart, ControlPart, StatePart, ContextPart, Window)
{
}

ConnectionSession::~ConnectionSession() = default;

bool ConnectionSession::IsWriteInFlight() const
{
    return ControlPart.IsBusy(RequestHandles::SingleWriteHandle);
}

bool ConnectionSession::IsCycleRunning() const
{
    return ControlPart.IsBusy(RequestHandles::PollHandle);
}

void ConnectionSession::SetCommProperties(int Port, int BaudIndex, int ParityStopIndex, int Timeout)
{
    CommSettings::SetMbaxp1CommProperties(ControlPart, Port, BaudIndex, ParityStopIndex, Timeout);
    Q_EMIT CommPropertiesSet(Port, BaudIndex, ParityStopIndex, Timeout);
}

void ConnectionSession::ApplyStateCommProperties()
{
    // A time-out of 0 takes the baud's own, so any shorter search time-out left in the control is
    // dropped here.
    SetCommProperties(StatePart.CommPort, StatePart.BaudRate, StatePart.ParityStop, 0);
}

void ConnectionSession::ApplyLineSettings(const LineSettings& Settings)
{
    StatePart.CommPort = Settings.CommPort;
    StatePart.ModbusAddress = Settings.ModbusAddress;
    StatePart.BaudRate = Settings.BaudRate;
    StatePart.ParityStop = Settings.ParityStop;
    ApplyStateCommProperties();
}
