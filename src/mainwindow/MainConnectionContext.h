#pragma once

#include "ConnectionContext.h"

class FormMain;

// The model's way to the unit: the main window's Modbus control, with the slave
// address and register base in force at the moment of each write.
class MainConnectionContext : public ConnectionContext
{
public:
    explicit MainConnectionContext(FormMain& Owner) : Main(Owner) {}

    bool IsOpen() const override;
    bool IsBusy(int Handle) const override;
    bool DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval) override;
    bool DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval) override;
    void SetRequestRegister(int Handle, int Index, qint16 Value) override;
    void SetTag(const QString& Tag) override;
    void SendOnce(int Handle) override;

    int ModbusAddress() const override;
    int AddressingMode() const override;

private:
    FormMain& Main;
};
