#pragma once

#include "ClassHalvo.h"
#include "ConnectionController.h"
#include "ConnectionState.h"
#include "ControlConnectionContext.h"
#include "Mbaxp1.h"

#include <QObject>

class ConnectionWindow;

// One connection to the unit without a window, built whole: the Modbus
// control, the connection state, the model's writes on the control, the
// parameter model over them and the connection controller between the model
// and Window. The model's presets are loaded by its owner (Class_Initialize).
// Windows and tests hold a session instead of wiring the parts by hand.
class ConnectionSession : public QObject
{
    Q_OBJECT
public:
    // Window outlives the session.
    explicit ConnectionSession(ConnectionWindow& Window, QObject* Parent = nullptr);
    ~ConnectionSession() override;

    ::Mbaxp1& Control() { return ControlPart; }
    const ::Mbaxp1& Control() const { return ControlPart; }
    ConnectionState& State() { return StatePart; }
    const ConnectionState& State() const { return StatePart; }
    ConnectionContext& Context() { return ContextPart; }
    ClassHalvo& Model() { return ModelPart; }
    ConnectionController& Controller() { return ControllerPart; }

    // Online from the moment the port opens for the probe until offline again.
    bool IsOnline() const { return ControllerPart.IsOnline(); }
    // A parameter write sent whose outcome has not been handled yet.
    bool IsWriteInFlight() const;
    // The continuous read of the whole block is running.
    bool IsCycleRunning() const;

    // Port number, baud and parity/stop indexes and a time-out (0: the baud's
    // own) into the control; a search steps through settings this way too.
    void SetCommProperties(int Port, int BaudIndex, int ParityStopIndex, int Timeout = 0);
    // The state's own settings into the control.
    void ApplyStateCommProperties();
    // Settings a dialog handed back become the state's, and go into the control.
    void ApplyLineSettings(const LineSettings& Settings);

Q_SIGNALS:
    void CommPropertiesSet(int Port, int BaudIndex, int ParityStopIndex, int Timeout);

private:
    // Each part refers to the ones above it.
    ::Mbaxp1 ControlPart;
    ConnectionState StatePart;
    ControlConnectionContext ContextPart{ControlPart, StatePart};
    ClassHalvo ModelPart{ContextPart};
    ConnectionController ControllerPart;
};
