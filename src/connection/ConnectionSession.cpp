#include "ConnectionSession.h"

#include "CommSettings.h"
#include "ConnectionController.h"

ConnectionSession::ConnectionSession(QObject* Parent) : QObject(Parent) {}

ConnectionSession::~ConnectionSession() = default;

void ConnectionSession::Attach(ClassHalvo& Halvo, ConnectionWindow& Window)
{
    Q_ASSERT(!ControllerPart);
    ControllerPart = std::make_unique<ConnectionController>(Halvo, ControlPart, StatePart, Window);
}

ConnectionController& ConnectionSession::Controller()
{
    Q_ASSERT(ControllerPart);
    return *ControllerPart;
}

bool ConnectionSession::IsOnline() const
{
    return ControllerPart && ControllerPart->IsOnline();
}

void ConnectionSession::SetCommProperties(int Port, int BaudIndex, int ParityStopIndex, int Timeout)
{
    CommSettings::SetMbaxp1CommProperties(ControlPart, Port, BaudIndex, ParityStopIndex, Timeout);
    Q_EMIT CommPropertiesSet(Port, BaudIndex, ParityStopIndex, Timeout);
}

void ConnectionSession::ApplyStateCommProperties()
{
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
