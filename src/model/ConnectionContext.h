#pragma once

#include <QString>
#include <QtGlobal>

// What the parameter model needs of its owner to reach the unit: the Modbus
// master's operations it drives and the address and register base in force.
// The connection session hands its one to the model; tests may hand it a recording fake.
class ConnectionContext
{
public:
    virtual ~ConnectionContext() = default;

    virtual bool IsOpen() const = 0;
    virtual bool IsBusy(int Handle) const = 0;
    virtual bool DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval) = 0;
    virtual bool DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval) = 0;
    virtual void SetRequestRegister(int Handle, int Index, qint16 Value) = 0;
    virtual void SetTag(const QString& Tag) = 0;
    virtual void SendOnce(int Handle) = 0;

    virtual int ModbusAddress() const = 0;
    virtual int AddressingMode() const = 0;
};
