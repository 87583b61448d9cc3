#pragma once

#include "ConnectionContext.h"
#include "ConnectionState.h"
#include "Mbaxp1.h"

// The model's way to the real Modbus control: the control's operations, and
// the address and register base of the connection state in force.
class ControlConnectionContext : public ConnectionContext
{
public:
    ControlConnectionContext(Mbaxp1& Control, const ConnectionState& State) : Control(Control), State(State) {}

    bool IsOpen() const override { return Control.IsOpen(); }
    bool IsBusy(int Handle) const override { return Control.IsBusy(Handle); }
    bool DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval) override
    {
        return Control.DefineWrite(Handle, Slave, Address, Interval);
    }
    bool DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval) override
    {
        return Control.DefineWriteBlock(Handle, Slave, Address, Quantity, Interval);
    }
    void SetRequestRegister(int Handle, int Index, qint16 Value) override
    {
        Control.SetRequestRegister(Handle, Index, Value);
    }
    void SetTag(const QString& Tag) override { Control.SetTag(Tag); }
    void SendOnce(int Handle) override { Control.SendOnce(Handle); }
    int ModbusAddress() const override { return State.ModbusAddress; }
    int AddressingMode() const override { return State.AddressingMode; }

private:
    Mbaxp1& Control;
    const ConnectionState& State;
};
