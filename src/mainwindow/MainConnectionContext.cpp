/*
 * Forwards each connection call from the model to the main window's Modbus control. The slave
 * address and addressing mode are read from the window's connection state each time they are asked
 * for, so a settings change is seen by the next write.
 */
#include "MainConnectionContext.h"

#include "FormMain.h"
#include "Mbaxp1.h"

bool MainConnectionContext::IsOpen() const
{
    return Main.Mbaxp1->IsOpen();
}

bool MainConnectionContext::IsBusy(int Handle) const
{
    return Main.Mbaxp1->IsBusy(Handle);
}

bool MainConnectionContext::DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval)
{
    return Main.Mbaxp1->DefineWrite(Handle, Slave, Address, Interval);
}

bool MainConnectionContext::DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval)
{
    return Main.Mbaxp1->DefineWriteBlock(Handle, Slave, Address, Quantity, Interval);
}

void MainConnectionContext::SetRequestRegister(int Handle, int Index, qint16 Value)
{
    Main.Mbaxp1->SetRequestRegister(Handle, Index, Value);
}

void MainConnectionContext::SetTag(const QString& Tag)
{
    Main.Mbaxp1->SetTag(Tag);
}

void MainConnectionContext::SendOnce(int Handle)
{
    Main.Mbaxp1->SendOnce(Handle);
}

// This is read from the window's state on every call and not kept here, so a write defined after
// the address changes uses the new address.
int MainConnectionContext::ModbusAddress() const
{
    return Main.ConnState.ModbusAddress;
}

int MainConnectionContext::AddressingMode() const
{
    return Main.ConnState.AddressingMode;
}
