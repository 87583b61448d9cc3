#pragma once

#include "ConnectionContext.h"

class Mbaxp1;
struct ConnectionState;

// The model's writes on the real Modbus control: the single write on
// SingleWriteHandle and the whole set on WriteAllHandle, each parameter at its
// register under the address and layout of the connection state in force.
class ControlConnectionContext : public ConnectionContext
{
public:
    ControlConnectionContext(Mbaxp1& Control, const ConnectionState& State) : Control(Control), State(State) {}

    bool WaitForWriteSlot() override;
    void WriteParam(int Tag, qint32 Value) override;
    bool WriteAll(const QVector<qint32>& Values) override;

    // The block write itself, open or not: the connect-time write sends it
    // once the unit has answered.
    void SendWholeSet(const QVector<qint32>& Values);

private:
    Mbaxp1& Control;
    const ConnectionState& State;
};
