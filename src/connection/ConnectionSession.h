#pragma once

#include "ConnectionState.h"
#include "ControlConnectionContext.h"
#include "Mbaxp1.h"

#include <QObject>

#include <memory>

class ClassHalvo;
class ConnectionController;
class ConnectionWindow;

// One connection to the unit without a window: the Modbus control, the
// connection state, the model's way to the control and the connection
// controller. The model is built over Context(), so the controller, which needs
// the model, comes second through Attach. Windows and tests hold a session
// instead of wiring the parts by hand.
class ConnectionSession : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionSession(QObject* Parent = nullptr);
    ~ConnectionSession() override;

    // Creates the controller once; Halvo and Window outlive the session's use of them.
    void Attach(ClassHalvo& Halvo, ConnectionWindow& Window);
    bool IsAttached() const { return ControllerPart != nullptr; }

    ::Mbaxp1& Control() { return ControlPart; }
    const ::Mbaxp1& Control() const { return ControlPart; }
    ConnectionState& State() { return StatePart; }
    const ConnectionState& State() const { return StatePart; }
    ConnectionContext& Context() { return ContextPart; }
    ConnectionController& Controller();

    // Online from the moment the port opens for the probe until offline again.
    bool IsOnline() const;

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
    ::Mbaxp1 ControlPart;
    ConnectionState StatePart;
    ControlConnectionContext ContextPart{ControlPart, StatePart};
    // Refers to the parts above, so it goes first.
    std::unique_ptr<ConnectionController> ControllerPart;
};
